// CTFSymbolTable: a resource's symbol table, one object answering both
// ITFSymbolTable2 and ITFSymbolTable3. It links back to its resource without
// a reference; without it (the resource detached) every call fails with
// E_FAIL. Its operations are not offered yet: E_NOTIMPL, outs set to null.
// Each face answers late-bound calls from its own interface's table; the
// object's IDispatch is the ITFSymbolTable2 face.
#pragma once

#include "engineering/dispatch_tables.h"
#include "session/module_count.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/symbol_table.h"

namespace tfs {

class CTFResource;

class CTFSymbolTable final : public tf::DualInterface<ITFSymbolTable2>, public tf::DualInterface<ITFSymbolTable3> {
 public:
  // One reference for the caller; null when memory runs out.
  static tf::ComPtr<CTFSymbolTable> Create(CTFResource* resource) noexcept;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- ITFSymbolTable2 and ITFSymbolTable3
  STDMETHODIMP _NewEnum(IUnknown** ppEnum) override;
  STDMETHODIMP get_Resource(ITFResource2** pVal) override;
  STDMETHODIMP DeleteSymbol(BSTR bstrTagName) override;
  STDMETHODIMP GetTimeStamp(BSTR bstrTagName, DATE* pdateTimeStamp) override;
  STDMETHODIMP DeleteRelicts(DATE dateDeleteDifferentFrom) override;
  // --- ITFSymbolTable2
  STDMETHODIMP AddSymbol(BSTR bstrTagName, BSTR bstrAddress, LONG lDataType, BSTR bstrBlockType, DATE dateTimeStamp,
                         LONG lSource, BSTR bstrConnection, LONG lVisible, LONG lAccess) override;
  STDMETHODIMP UpdateSymbol(BSTR bstrTagName, BSTR bstrAddress, LONG lDataType, BSTR bstrBlockType,
                            DATE* pdateTimeStamp, LONG lSource, BSTR bstrConnection, LONG lVisible,
                            LONG lAccess) override;
  STDMETHODIMP GetSymbol(BSTR bstrTagName, BSTR* pbstrAddress, LONG* plDataType, BSTR* pbstrBlockType,
                         DATE* pdateTimeStamp, LONG* plSource, BSTR* bstrConnection, LONG* plVisible,
                         LONG* plAccess) override;
  // --- ITFSymbolTable3
  STDMETHODIMP AddSymbol(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT Attributes) override;
  STDMETHODIMP UpdateSymbol(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT Attributes) override;
  STDMETHODIMP GetSymbol(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT* Attributes) override;

  // The resource is detached: the back link goes.
  void DetachFromResource() noexcept { resource_ = nullptr; }
  CTFResource* Resource() const noexcept { return resource_; }

 private:
  explicit CTFSymbolTable(CTFResource* resource) noexcept : resource_(resource) {}
  ~CTFSymbolTable() = default;

  // E_FAIL without the resource, else E_NOTIMPL.
  HRESULT NotOffered() const noexcept;

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  CTFResource* resource_;  // no reference
};

}  // namespace tfs
