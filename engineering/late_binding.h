// The late-bound side of the engineering objects: not offered yet. Every
// object answers its four IDispatch operations through these, so that
// wiring a dispatch table in later touches one place per object.
#pragma once

#include "tfplatform/com/dispatch.h"
#include "tfplatform/com/status.h"

namespace tfs::late_binding {

inline HRESULT TypeInfoCount(UINT* pctinfo) noexcept {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

inline HRESULT TypeInfo(ITypeInfo** ppTInfo) noexcept {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

inline HRESULT IdsOfNames() noexcept { return E_NOTIMPL; }

inline HRESULT Invoke() noexcept { return E_NOTIMPL; }

}  // namespace tfs::late_binding

// The four IDispatch operations of an engineering object, declared in its
// class and defined in its source by TFS_LATE_BINDING_NOT_OFFERED.
#define TFS_DECLARE_LATE_BINDING()                                                                                 \
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;                                                           \
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;                                  \
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override; \
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,           \
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override

#define TFS_LATE_BINDING_NOT_OFFERED(Class)                                                                        \
  STDMETHODIMP Class::GetTypeInfoCount(UINT* pctinfo) { return late_binding::TypeInfoCount(pctinfo); }             \
  STDMETHODIMP Class::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) { return late_binding::TypeInfo(ppTInfo); }     \
  STDMETHODIMP Class::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return late_binding::IdsOfNames(); } \
  STDMETHODIMP Class::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {               \
    return late_binding::Invoke();                                                                                 \
  }
