// CTFResource: one resource (one row of the Resource table) as an
// ITFResource2 object. It is made by its collection, keeps its name (the
// Resource ID) for life, and finds its row by that name at every property
// access. It owns three child objects made with it, its symbol table, its
// blocks and its connections, which link back to it without a reference.
//
// Detached (its row found missing, deleted, its tag file closed, its
// collection emptied): every call fails with E_FAIL for good, the children
// are detached too and released, the cursors closed, and the link to the
// collection dropped.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engineering/dispatch_tables.h"
#include "engineering/next_member_id.h"
#include "session/module_count.h"
#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/connection_record_set.h"
#include "store/resource_record_set.h"
#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/resources.h"

namespace tfs {

class CTFBlocks;
class CTFConnections;
class CTFResources;
class CTFSymbolTable;
class FailureRecord;

class CTFResource final : public tf::DualInterface<ITFResource2> {
 public:
  // A new attached resource object named `name` with its three children,
  // linked to `collection` and reaching `database`; null when memory runs
  // out.
  static tf::ComPtr<CTFResource> Create(CTFResources* collection, const std::string& name,
                                        tf::dao::Database* database) noexcept;

  // --- IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- ITFResource2
  STDMETHODIMP get_Name(BSTR* pVal) override;
  STDMETHODIMP get_VextPath(BSTR* pVal) override;
  STDMETHODIMP put_VextPath(BSTR newVal) override;
  STDMETHODIMP get_DCOMAddress(BSTR* pVal) override;
  STDMETHODIMP put_DCOMAddress(BSTR newVal) override;
  STDMETHODIMP get_TimeStamp(DATE* pVal) override;
  STDMETHODIMP put_TimeStamp(DATE newVal) override;
  STDMETHODIMP get_Blocks(ITFBlocks2** pVal) override;
  STDMETHODIMP get_SymbolTable(ITFSymbolTable2** pVal) override;
  STDMETHODIMP get_Engineer(ITFEngineer2** pVal) override;
  STDMETHODIMP Delete() override;
  STDMETHODIMP get_InstanceName(BSTR* pVal) override;
  STDMETHODIMP put_InstanceName(BSTR newVal) override;
  STDMETHODIMP get_Moniker(BSTR* pVal) override;
  STDMETHODIMP put_Moniker(BSTR newVal) override;
  STDMETHODIMP get_Version(BSTR* pVal) override;
  STDMETHODIMP put_Version(BSTR newVal) override;
  STDMETHODIMP get_Default(BSTR* pVal) override;
  STDMETHODIMP put_Default(BSTR newVal) override;
  STDMETHODIMP get_DirtyFlag(BSTR* pVal) override;
  STDMETHODIMP put_DirtyFlag(BSTR newVal) override;
  STDMETHODIMP get_Connections(ITFConnections** pVal) override;
  STDMETHODIMP get_SymbolTable3(ITFSymbolTable3** pVal) override;

  // --- for the collection and the children
  bool IsDetached() const noexcept { return detached_; }
  // Detaches for good (see above); a second call does nothing.
  void Detach() noexcept;
  void DetachFromCollection() noexcept { Detach(); }
  IDispatch* Automation() noexcept { return static_cast<ITFResource2*>(this); }
  const std::string& Name() const noexcept { return name_; }
  // The database the resource reaches (null once detached).
  tf::dao::Database* GetDatabase() const noexcept { return database_; }
  // Null once detached.
  CTFConnections* Connections() const noexcept { return connections_.Get(); }
  // The server object's failure record; null once detached or the server
  // object is gone.
  FailureRecord* Failures() const noexcept;

  // The resource's cursors, each opened on its first use and kept open
  // until the object is detached. They raise as the engine does.
  CResourceRecordSet& ResourceRows();
  CConnectionRecordSet& ConnectionRows();
  CTagListRecordSet& TagListRows();
  CStructureRecordSet& StructureRows();
  CBoundsRecordSet& BoundsRows();
  CBlockRecordSet& BlockRows();
  // What the last member append to the resource's Structure table left for
  // the next one.
  NextMemberId& NextMemberIdAfterAppend() noexcept { return next_member_id_; }

 private:
  CTFResource(CTFResources* collection, std::string name, tf::dao::Database* database) noexcept;
  ~CTFResource();

  // Puts `rows` on the resource's row; when there is none the object
  // detaches itself and false is answered.
  bool FindRow(CResourceRecordSet& rows);
  HRESULT ReadText(std::string store::ResourceRow::*column, BSTR* value);
  HRESULT WriteText(std::string store::ResourceRow::*column, BSTR value);
  // The cursors on the resource's own tables, before they are dropped.
  void CloseTableCursors() noexcept;
  // A link getter's answer: `link` with a reference for the caller, or
  // E_FAIL (and null) once detached.
  template <class Interface>
  HRESULT HandOutLink(std::type_identity_t<Interface>* link, Interface** out) const noexcept;

  ModuleObjectToken module_object_;
  ULONG references_ = 1;
  std::string name_;
  CTFResources* collection_;     // no reference
  tf::dao::Database* database_;  // the collection's database when linked
  bool detached_ = false;

  tf::ComPtr<CTFSymbolTable> symbol_table_;
  tf::ComPtr<CTFBlocks> blocks_;
  tf::ComPtr<CTFConnections> connections_;

  std::unique_ptr<CResourceRecordSet> resource_rows_;
  std::unique_ptr<CConnectionRecordSet> connection_rows_;
  std::unique_ptr<CTagListRecordSet> tag_list_rows_;
  std::unique_ptr<CStructureRecordSet> structure_rows_;
  std::unique_ptr<CBoundsRecordSet> bounds_rows_;
  std::unique_ptr<CBlockRecordSet> block_rows_;
  NextMemberId next_member_id_;
};

}  // namespace tfs
