// CTFResources: the resources collection of a server object, the one
// ITFResources2 object that its Resources property hands out. It exists from
// the server object's construction to its destruction and reaches the server
// object's tag file through a back link to its session that holds no
// reference. It stands for the rows of the Resource table (key: Resource ID)
// and reads them through one cursor, opened on first use and closed when the
// tag file goes.
#pragma once

#include <memory>
#include <string>

#include "engineering/dispatch_tables.h"
#include "engineering/resource_object.h"
#include "engineering/row_collection.h"
#include "session/module_count.h"
#include "store/resource_record_set.h"
#include "tfserver/engineer.h"
#include "tfserver/resources.h"

namespace tfs {

class TagFileSession;

class CTFResources final : public tf::DualInterface<ITFResources2>,
                           public RowCollection<CTFResource, CResourceRecordSet> {
 public:
  // A new collection with one reference for the caller, linked to `session`
  // and to the server object's `engineer` face (no reference on either);
  // null when memory runs out.
  static CTFResources* Create(TagFileSession* session, ITFEngineer2* engineer) noexcept;

  // --- IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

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

  // --- for the resource objects
  // The server object's ITFEngineer2 face (no reference), null once it is gone.
  ITFEngineer2* Engineer() const noexcept { return engineer_; }
  // A deleted resource's object leaves the list.
  void Unlist(const std::string& name) noexcept { objects_.Unlist(name, false); }

 private:
  CTFResources(TagFileSession* session, ITFEngineer2* engineer) noexcept;
  ~CTFResources();

  // --- RowCollection
  CResourceRecordSet* Rows() override;
  tf::ComPtr<CTFResource> MakeObject(const std::string& key) override;
  // --- EnumSource
  IUnknown* EnumOwner() noexcept override { return static_cast<ITFResources2*>(this); }

  // Add's steps once the name is checked; raises as the engine does.
  HRESULT AddResource(tf::dao::Database& database, const std::string& name, BSTR vext_path, BSTR dcom_address,
                      BSTR instance_name, const VARIANT& connections, tf::ComPtr<CTFResource>& resource);
  // The Resource row and the five tables, all or nothing.
  HRESULT WriteRowAndTables(tf::dao::Database& database, const std::string& name, const std::string& vext_path,
                            const std::string& dcom_address, const std::string& instance_name);

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  TagFileSession* session_;  // no reference
  ITFEngineer2* engineer_;   // no reference
  std::unique_ptr<CResourceRecordSet> rows_;
};

}  // namespace tfs
