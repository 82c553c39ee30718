// CTFConnections: a resource's connections (ITFConnections), standing for
// the rows of its Connection table (key: Connection) read through the
// resource's Connection cursor. It links back to its resource without a
// reference; once the resource is detached the link is gone and the
// collection and every connection object it made fail every call with
// E_FAIL.
#pragma once

#include <string>

#include "engineering/connection_object.h"
#include "engineering/dispatch_tables.h"
#include "engineering/row_collection.h"
#include "session/module_count.h"
#include "store/connection_record_set.h"
#include "tfserver/connections.h"

namespace tfs {

class CTFResource;

class CTFConnections final : public tf::DualInterface<ITFConnections>,
                             public ISupportErrorInfo,
                             public RowCollection<CTFConnection, CConnectionRecordSet> {
 public:
  // One reference for the caller; null when memory runs out.
  static tf::ComPtr<CTFConnections> Create(CTFResource* resource) noexcept;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- ITFConnections
  STDMETHODIMP Add(BSTR bstrConnection, ITFConnection** ppConnection) override;
  STDMETHODIMP get_Count(LONG* pVal) override;
  STDMETHODIMP get_Item(VARIANT varIndexOrName, ITFConnection** pVal) override;
  STDMETHODIMP _NewEnum(IUnknown** ppEnum) override;
  STDMETHODIMP get_DefaultConnection(ITFConnection** pVal) override;

  // --- ISupportErrorInfo: S_OK for ITFConnections only.
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override;

  // --- for the resource and the connection objects
  // Inserts a row named `name` exactly as given, never the default, and
  // makes its object. Raises as the engine does (a duplicate name: 3022).
  tf::ComPtr<CTFConnection> AddConnection(const std::string& name);
  // The resource is detached: the back link goes, and every connection
  // object made is detached.
  void DetachFromResource() noexcept;
  CTFResource* Resource() const noexcept { return resource_; }
  // Null once the resource is detached.
  CConnectionRecordSet* Rows() override;
  // A deleted connection's object leaves the list; it stays usable.
  void Unlist(const std::string& name) { objects_.Unlist(name, true); }

 private:
  explicit CTFConnections(CTFResource* resource) noexcept;
  ~CTFConnections();

  tf::ComPtr<CTFConnection> MakeObject(const std::string& key) override;
  IUnknown* EnumOwner() noexcept override { return static_cast<ITFConnections*>(this); }

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  CTFResource* resource_;  // no reference
};

}  // namespace tfs
