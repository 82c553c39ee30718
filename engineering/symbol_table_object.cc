#include "engineering/symbol_table_object.h"

#include <new>

#include "engineering/call_failures.h"

namespace tfs {

namespace {

template <typename T>
void Clear(T* out) {
  if (out != nullptr) *out = T{};
}

}  // namespace

tf::ComPtr<CTFSymbolTable> CTFSymbolTable::Create(CTFResource* resource) noexcept {
  return tf::ComPtr<CTFSymbolTable>::Adopt(new (std::nothrow) CTFSymbolTable(resource));
}

STDMETHODIMP CTFSymbolTable::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFSymbolTable2) {
    *ppvObject = static_cast<ITFSymbolTable2*>(this);
  } else if (riid == IID_ITFSymbolTable3) {
    *ppvObject = static_cast<ITFSymbolTable3*>(this);
  } else {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CTFSymbolTable::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFSymbolTable::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT CTFSymbolTable::NotOffered() const noexcept { return resource_ == nullptr ? E_FAIL : E_NOTIMPL; }

STDMETHODIMP CTFSymbolTable::_NewEnum(IUnknown** ppEnum) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::_NewEnum", [&]() -> HRESULT {
    Clear(ppEnum);
    return NotOffered();
  });
}

STDMETHODIMP CTFSymbolTable::get_Resource(ITFResource2** pVal) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::get_Resource", [&]() -> HRESULT {
    Clear(pVal);
    return NotOffered();
  });
}

STDMETHODIMP CTFSymbolTable::DeleteSymbol(BSTR) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::DeleteSymbol", [&]() -> HRESULT { return NotOffered(); });
}

STDMETHODIMP CTFSymbolTable::GetTimeStamp(BSTR, DATE* pdateTimeStamp) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::GetTimeStamp", [&]() -> HRESULT {
    Clear(pdateTimeStamp);
    return NotOffered();
  });
}

STDMETHODIMP CTFSymbolTable::DeleteRelicts(DATE) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::DeleteRelicts", [&]() -> HRESULT { return NotOffered(); });
}

STDMETHODIMP CTFSymbolTable::AddSymbol(BSTR, BSTR, LONG, BSTR, DATE, LONG, BSTR, LONG, LONG) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::AddSymbol", [&]() -> HRESULT { return NotOffered(); });
}

STDMETHODIMP CTFSymbolTable::UpdateSymbol(BSTR, BSTR, LONG, BSTR, DATE*, LONG, BSTR, LONG, LONG) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::UpdateSymbol", [&]() -> HRESULT { return NotOffered(); });
}

STDMETHODIMP CTFSymbolTable::GetSymbol(BSTR, BSTR* pbstrAddress, LONG* plDataType, BSTR* pbstrBlockType,
                                       DATE* pdateTimeStamp, LONG* plSource, BSTR* bstrConnection, LONG* plVisible,
                                       LONG* plAccess) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable2::GetSymbol", [&]() -> HRESULT {
    Clear(pbstrAddress);
    Clear(plDataType);
    Clear(pbstrBlockType);
    Clear(pdateTimeStamp);
    Clear(plSource);
    Clear(bstrConnection);
    Clear(plVisible);
    Clear(plAccess);
    return NotOffered();
  });
}

STDMETHODIMP CTFSymbolTable::AddSymbol(BSTR, VARIANT, VARIANT) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable3::AddSymbol", [&]() -> HRESULT { return NotOffered(); });
}

STDMETHODIMP CTFSymbolTable::UpdateSymbol(BSTR, VARIANT, VARIANT) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable3::UpdateSymbol", [&]() -> HRESULT { return NotOffered(); });
}

STDMETHODIMP CTFSymbolTable::GetSymbol(BSTR, VARIANT, VARIANT* Attributes) {
  return FinishCall(FailuresOf(resource_), "ITFSymbolTable3::GetSymbol", [&]() -> HRESULT {
    if (Attributes != nullptr) VariantInit(Attributes);
    return NotOffered();
  });
}

}  // namespace tfs
