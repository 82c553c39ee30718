#include "engineering/blocks_collection.h"

#include <new>

#include "engineering/call_failures.h"

namespace tfs {

tf::ComPtr<CTFBlocks> CTFBlocks::Create(CTFResource* resource) noexcept {
  return tf::ComPtr<CTFBlocks>::Adopt(new (std::nothrow) CTFBlocks(resource));
}

STDMETHODIMP CTFBlocks::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFBlocks2) {
    *ppvObject = static_cast<ITFBlocks2*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTFBlocks::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFBlocks::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CTFBlocks::_NewEnum(IUnknown** ppEnum) {
  return FinishCall(FailuresOf(resource_), "ITFBlocks2::_NewEnum", [&]() -> HRESULT {
    if (ppEnum != nullptr) *ppEnum = nullptr;
    return NotOffered();
  });
}

STDMETHODIMP CTFBlocks::get_Item(VARIANT, ITFBlock2** pVal) {
  return FinishCall(FailuresOf(resource_), "ITFBlocks2::get_Item", [&]() -> HRESULT {
    if (pVal != nullptr) *pVal = nullptr;
    return NotOffered();
  });
}

STDMETHODIMP CTFBlocks::get_Count(LONG* pVal) {
  return FinishCall(FailuresOf(resource_), "ITFBlocks2::get_Count", [&]() -> HRESULT {
    if (pVal != nullptr) *pVal = 0;
    return NotOffered();
  });
}

STDMETHODIMP CTFBlocks::Add(BSTR, DATE, BSTR, LONG, ITFBlock2** ppBlock) {
  return FinishCall(FailuresOf(resource_), "ITFBlocks2::Add", [&]() -> HRESULT {
    if (ppBlock != nullptr) *ppBlock = nullptr;
    return NotOffered();
  });
}

}  // namespace tfs
