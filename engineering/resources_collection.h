// CTFResources: the resources collection of a server object, the one
// ITFResources2 object that its Resources property hands out. It exists from
// the server object's construction to its destruction and reaches the server
// object's tag file through a back link to its session that holds no
// reference.
//
// Interim: the collection's own operations (listing, looking up and adding
// resources, monikers) and its dispatch operations answer E_NOTIMPL until the
// resources part of the engineering model builds them; the object list and
// the Resource cursor are empty until then.
#pragma once

#include "session/module_count.h"
#include "tfserver/resources.h"

namespace tfs {

class TagFileSession;

class CTFResources final : public ITFResources2 {
 public:
  // A new collection with one reference for the caller, linked to
  // `session`; null when memory runs out.
  static CTFResources* Create(TagFileSession* session) noexcept;

  // --- IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // --- ITFResources2
  STDMETHODIMP _NewEnum(IUnknown** ppEnum) override;
  STDMETHODIMP get_Item(VARIANT varIndexOrName, ITFResource2** pVal) override;
  STDMETHODIMP get_Count(LONG* pVal) override;
  STDMETHODIMP Add(BSTR bstrName, BSTR bstrVextPath, BSTR bstrDCOMAddress, BSTR bstrInstanceName, VARIANT varConnection,
                   ITFResource2** ppResource) override;
  STDMETHODIMP GenerateMoniker(BSTR bstrDCOMAddress, BSTR bstrInstanceName, BSTR* pbstrMoniker) override;

  // --- for the server object
  // Detaches and releases every object handed out, and closes the Resource
  // cursor: called whenever the server object's database goes (Close, a
  // failed open that drops it, ReleaseTagFile closing it).
  void DetachAll() noexcept;
  // The server object is going: the back link is cleared after DetachAll, so
  // a client that still holds the collection reaches nothing through it.
  void ServerGone() noexcept;
  TagFileSession* Session() const noexcept { return session_; }

 private:
  explicit CTFResources(TagFileSession* session) noexcept : session_(session) {}
  ~CTFResources() = default;

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  TagFileSession* session_;  // no reference
};

}  // namespace tfs
