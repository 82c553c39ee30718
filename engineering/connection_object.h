// CTFConnection: one connection (one row of a resource's Connection table)
// as an ITFConnection object. It keeps its name for life and finds its row
// by that name; it links back to its collection without a reference.
// Detached (its collection lost its resource, or a Default call found no
// row): every call fails with E_FAIL for good. Deleting its row does not
// detach it.
#pragma once

#include <string>

#include "engineering/dispatch_tables.h"
#include "session/module_count.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/connections.h"

namespace tfs {

class CConnectionRecordSet;
class CTFConnections;

class CTFConnection final : public tf::DualInterface<ITFConnection>, public ISupportErrorInfo {
 public:
  // One reference for the caller; null when memory runs out.
  static tf::ComPtr<CTFConnection> Create(CTFConnections* collection, const std::string& name) noexcept;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- ITFConnection
  STDMETHODIMP get_Default(BSTR* pVal) override;
  STDMETHODIMP put_Default(BSTR newVal) override;
  STDMETHODIMP get_Connection(BSTR* pVal) override;
  STDMETHODIMP Delete() override;
  STDMETHODIMP get_Resource(ITFResource2** pVal) override;

  // --- ISupportErrorInfo: S_OK for ITFConnection only.
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override;

  // --- for the collection
  bool IsDetached() const noexcept { return detached_ || collection_ == nullptr; }
  // Detached by the collection: no call back into it.
  void DetachFromCollection() noexcept;
  IDispatch* Automation() noexcept { return static_cast<ITFConnection*>(this); }
  const std::string& Name() const noexcept { return name_; }
  // Default's write: the connection named `value` becomes the only default.
  HRESULT SetDefault(const std::string& value) noexcept;

 private:
  CTFConnection(CTFConnections* collection, std::string name) noexcept;
  ~CTFConnection();

  // Detaches itself (a Default call found no row).
  void DetachSelf() noexcept;
  // The Connection cursor of the resource, or null when detached.
  CConnectionRecordSet* Rows() const;
  // "[Connection] = '<text>'".
  static std::string RowFilter(const std::string& name);

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  std::string name_;
  CTFConnections* collection_;  // no reference
  bool detached_ = false;
};

}  // namespace tfs
