#include "engineering/resources_collection.h"

#include <new>

namespace tfs {

CTFResources* CTFResources::Create(TagFileSession* session) noexcept {
  return new (std::nothrow) CTFResources(session);
}

STDMETHODIMP CTFResources::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFResources2) {
    *ppvObject = static_cast<ITFResources2*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTFResources::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFResources::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    DetachAll();
    delete this;
  }
  return left;
}

STDMETHODIMP CTFResources::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP CTFResources::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CTFResources::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CTFResources::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

STDMETHODIMP CTFResources::_NewEnum(IUnknown** ppEnum) {
  if (ppEnum != nullptr) *ppEnum = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CTFResources::get_Item(VARIANT, ITFResource2** pVal) {
  if (pVal != nullptr) *pVal = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CTFResources::get_Count(LONG*) { return E_NOTIMPL; }

STDMETHODIMP CTFResources::Add(BSTR, BSTR, BSTR, BSTR, VARIANT, ITFResource2** ppResource) {
  if (ppResource != nullptr) *ppResource = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CTFResources::GenerateMoniker(BSTR, BSTR, BSTR* pbstrMoniker) {
  if (pbstrMoniker != nullptr) *pbstrMoniker = nullptr;
  return E_NOTIMPL;
}

void CTFResources::DetachAll() noexcept {
  // No object has been handed out and no cursor opened yet.
}

void CTFResources::ServerGone() noexcept {
  DetachAll();
  session_ = nullptr;
}

}  // namespace tfs
