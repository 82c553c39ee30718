// CTFSymbolTable: a resource's symbol table (its Tag List table), one object
// answering both ITFSymbolTable2 and ITFSymbolTable3. It links back to its
// resource without a reference; without it (the resource detached) every
// call fails with E_FAIL. It keeps no state of its own: every operation
// works on the resource's long-lived Tag List cursor and commits on its own.
// The two faces' operations share one implementation: a face only turns its
// arguments into SymbolColumns or its results out of a row. Each face
// answers late-bound calls from its own interface's table; the object's
// IDispatch is the ITFSymbolTable2 face.
#pragma once

#include <string>

#include "engineering/dispatch_tables.h"
#include "session/module_count.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/symbol_table.h"

namespace tfs {

class CTFResource;
struct SymbolColumns;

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

  // The operations both faces share; each runs in one operation scope and
  // expects the resource to be there. Names are matched as FindSymbolRow
  // matches them.
  // Inserts a row: the address and the block type normalised, every column
  // without a value at its zero, Updated 1.
  HRESULT InsertRow(const std::string& name, const SymbolColumns& columns) noexcept;
  // Edits the columns that have a value and sets Updated to 1, in one update.
  HRESULT UpdateRow(const std::string& name, const SymbolColumns& columns) noexcept;
  HRESULT ReadRow(const std::string& name, store::TagListRow& row) noexcept;
  HRESULT DeleteRow(const std::string& name) noexcept;
  HRESULT DeleteMappedRowsNotStamped(DATE instant) noexcept;
  // E_ENTRYNOTFOUND, with the cause noted.
  HRESULT NoSuchSymbol(const std::string& name) const noexcept;

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  CTFResource* resource_;  // no reference
};

}  // namespace tfs
