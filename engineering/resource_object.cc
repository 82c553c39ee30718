/*
 * Implements the resource object. Each property call opens an operation scope and puts the lazily
 * opened Resource cursor on the row whose Resource ID equals the kept name. It then reads or edits
 * one column and commits the scope only when all of that succeeds. A row found missing, a failed
 * put_Default or a Delete detaches the object for good, after which every call answers E_FAIL.
 * Detach passes down to the three children before they are released, and it closes the cursors.
 * Delete removes the row, the relation and the resource's tables in one write transaction, closing
 * the table cursors first so none stays on a table that goes.
 */
#include "engineering/resource_object.h"

#include <new>
#include <utility>

#include "engineering/blocks_collection.h"
#include "engineering/call_failures.h"
#include "engineering/connections_collection.h"
#include "engineering/default_mark.h"
#include "engineering/resources_collection.h"
#include "engineering/symbol_table_object.h"
#include "store/sql_text.h"
#include "store/table_names.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/engineer.h"

namespace tfs {

namespace {

using store::ResourceRow;

// The name passes through QuoteSqlText before it goes between the quotes; FindRow and Delete
// locate the row with this filter.
std::string ResourceFilter(const std::string& name) { return "[Resource ID] = '" + QuoteSqlText(name) + "'"; }

// Opens `rows` on `source` the first time it is asked for.
template <class RecordSet>
RecordSet& OpenedOnce(std::unique_ptr<RecordSet>& rows, tf::dao::Database* database, const std::string& source) {
  if (database == nullptr) throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "The resource is detached.");
  if (!rows) {
    auto opened = std::make_unique<RecordSet>(database);
    opened->Open(source);
    rows = std::move(opened);
  }
  return *rows;
}

// Only the engine's item-not-found error means there is no relation; any other error is raised
// again.
bool HasRelation(tf::dao::Database& database, const std::string& name) {
  try {
    database.Relation(name);
    return true;
  } catch (const tf::dao::DaoError& error) {
    if (error.Number() == tf::dao::ErrorNumber::kItemNotFound) return false;
    throw;
  }
}

}  // namespace

tf::ComPtr<CTFResource> CTFResource::Create(CTFResources* collection, const std::string& name,
                                            tf::dao::Database* database) noexcept {
  tf::ComPtr<CTFResource> resource;
  try {
    // references_ starts at one, the reference this pointer adopts; a throwing new answers null.
    resource = tf::ComPtr<CTFResource>::Adopt(new CTFResource(collection, name, database));
  } catch (...) {
    return {};
  }
  // The children are made after the resource because each takes its pointer. When any of them
  // fails, Detach releases those already made, and the release of the local pointer then destroys
  // the resource.
  resource->symbol_table_ = CTFSymbolTable::Create(resource.Get());
  resource->blocks_ = CTFBlocks::Create(resource.Get());
  resource->connections_ = CTFConnections::Create(resource.Get());
  if (!resource->symbol_table_ || !resource->blocks_ || !resource->connections_) {
    resource->Detach();
    return {};
  }
  return resource;
}

CTFResource::CTFResource(CTFResources* collection, std::string name, tf::dao::Database* database) noexcept
    : name_(std::move(name)), collection_(collection), database_(database) {}

// After an earlier Detach this one does nothing, since every pointer has been reset. Otherwise it
// gives the children their detach before they lose the resource.
CTFResource::~CTFResource() { Detach(); }

STDMETHODIMP CTFResource::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  // All three interface IDs answer the same ITFResource2 pointer, with one reference added for the
  // caller.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFResource2) {
    *ppvObject = static_cast<ITFResource2*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTFResource::AddRef() { return ++references_; }

// The count is read into a local before delete, so nothing of the object is touched once it is
// gone.
STDMETHODIMP_(ULONG) CTFResource::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

void CTFResource::Detach() noexcept {
  detached_ = true;
  // The children lose their back link before they are released: a client
  // may hold them longer.
  if (symbol_table_) symbol_table_->DetachFromResource();
  if (blocks_) blocks_->DetachFromResource();
  if (connections_) connections_->DetachFromResource();
  symbol_table_.Reset();
  blocks_.Reset();
  connections_.Reset();
  // The cursors are closed, the Resource cursor included, before database_ is cleared.
  CloseTableCursors();
  resource_rows_.reset();
  collection_ = nullptr;
  database_ = nullptr;
}

// Covers only the resource's own five tables, not the Resource table. The cached next member ID
// goes with them, so an append after the tables are remade or gone cannot take an ID left from
// before.
void CTFResource::CloseTableCursors() noexcept {
  connection_rows_.reset();
  tag_list_rows_.reset();
  structure_rows_.reset();
  bounds_rows_.reset();
  block_rows_.reset();
  next_member_id_ = {};
}

// Opened with an empty source, so on whatever the record set opens by default; the filter picks
// the row afterwards.
CResourceRecordSet& CTFResource::ResourceRows() { return OpenedOnce(resource_rows_, database_, {}); }

CConnectionRecordSet& CTFResource::ConnectionRows() {
  return OpenedOnce(connection_rows_, database_, store::BracketedTableName(store::ResourceTable::kConnection, name_));
}

// Unlike the other table cursors, this one is opened on a SELECT statement rather than on a bare
// table name.
CTagListRecordSet& CTFResource::TagListRows() {
  return OpenedOnce(tag_list_rows_, database_,
                    "SELECT * FROM " + store::BracketedTableName(store::ResourceTable::kTagList, name_));
}

CStructureRecordSet& CTFResource::StructureRows() {
  return OpenedOnce(structure_rows_, database_, store::BracketedTableName(store::ResourceTable::kStructure, name_));
}

CBoundsRecordSet& CTFResource::BoundsRows() {
  return OpenedOnce(bounds_rows_, database_, store::BracketedTableName(store::ResourceTable::kBounds, name_));
}

CBlockRecordSet& CTFResource::BlockRows() {
  return OpenedOnce(block_rows_, database_, store::BracketedTableName(store::ResourceTable::kBlock, name_));
}

FailureRecord* CTFResource::Failures() const noexcept {
  // Reached through the collection, so it is null once the link to the collection is dropped.
  return collection_ != nullptr ? FailuresOf(collection_->Session()) : nullptr;
}

FailureRecord* FailuresOf(const CTFResource* resource) noexcept {
  return resource != nullptr ? resource->Failures() : nullptr;
}

bool CTFResource::FindRow(CResourceRecordSet& rows) {
  // A missing row is not only a failure: it also detaches the object, so later calls fail without
  // looking again.
  if (rows.FindFirst(ResourceFilter(name_))) return true;
  if (FailureRecord* failures = Failures()) failures->NoteCause("the resource '" + name_ + "' no longer exists");
  Detach();
  return false;
}

HRESULT CTFResource::ReadText(std::string ResourceRow::*column, BSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  if (detached_) return E_FAIL;
  try {
    tf::dao::OperationScope scope(database_);
    CResourceRecordSet& rows = ResourceRows();
    if (!FindRow(rows)) return E_FAIL;
    // Copied before the commit. The BSTR is made only after the scope commits, and a null one
    // means memory ran out.
    const std::string text = rows.*column;
    scope.Commit();
    *value = tf::Utf8ToBstr(text);
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, Failures());
  }
}

HRESULT CTFResource::WriteText(std::string ResourceRow::*column, BSTR value) {
  if (detached_) return E_FAIL;
  try {
    const std::string text = tf::BstrToUtf8(value);
    tf::dao::OperationScope scope(database_);
    CResourceRecordSet& rows = ResourceRows();
    if (!FindRow(rows)) return E_FAIL;
    // Byte for byte: the column's collation would take "plc" for "PLC".
    if (rows.*column != text) {
      try {
        // On an engine failure the edit is abandoned before the error goes on, so the cursor does
        // not stay in edit mode. The outer catch turns the error into a status, and the scope ends
        // without Commit.
        rows.Edit();
        rows.*column = text;
        rows.Update();
      } catch (...) {
        AbandonEdit(rows);
        throw;
      }
    }
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, Failures());
  }
}

STDMETHODIMP CTFResource::get_Name(BSTR* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_Name", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = tf::Utf8ToBstr(name_);
    if (*pVal == nullptr) return E_OUTOFMEMORY;
    // The name is kept for life, so it is answered even when detached, but then with E_FAIL.
    return detached_ ? E_FAIL : S_OK;
  });
}

STDMETHODIMP CTFResource::get_VextPath(BSTR* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_VextPath",
                    [&]() -> HRESULT { return ReadText(&ResourceRow::m_VextPath, pVal); });
}
STDMETHODIMP CTFResource::put_VextPath(BSTR newVal) {
  return FinishCall(Failures(), "ITFResource2::put_VextPath",
                    [&]() -> HRESULT { return WriteText(&ResourceRow::m_VextPath, newVal); });
}
STDMETHODIMP CTFResource::get_DCOMAddress(BSTR* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_DCOMAddress",
                    [&]() -> HRESULT { return ReadText(&ResourceRow::m_DCOMAddress, pVal); });
}
STDMETHODIMP CTFResource::put_DCOMAddress(BSTR newVal) {
  return FinishCall(Failures(), "ITFResource2::put_DCOMAddress",
                    [&]() -> HRESULT { return WriteText(&ResourceRow::m_DCOMAddress, newVal); });
}
STDMETHODIMP CTFResource::get_InstanceName(BSTR* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_InstanceName",
                    [&]() -> HRESULT { return ReadText(&ResourceRow::m_InstanceName, pVal); });
}
STDMETHODIMP CTFResource::put_InstanceName(BSTR newVal) {
  return FinishCall(Failures(), "ITFResource2::put_InstanceName",
                    [&]() -> HRESULT { return WriteText(&ResourceRow::m_InstanceName, newVal); });
}
STDMETHODIMP CTFResource::get_Moniker(BSTR* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_Moniker",
                    [&]() -> HRESULT { return ReadText(&ResourceRow::m_Moniker, pVal); });
}
STDMETHODIMP CTFResource::put_Moniker(BSTR newVal) {
  return FinishCall(Failures(), "ITFResource2::put_Moniker",
                    [&]() -> HRESULT { return WriteText(&ResourceRow::m_Moniker, newVal); });
}
STDMETHODIMP CTFResource::get_Version(BSTR* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_Version",
                    [&]() -> HRESULT { return ReadText(&ResourceRow::m_Version, pVal); });
}
STDMETHODIMP CTFResource::put_Version(BSTR newVal) {
  return FinishCall(Failures(), "ITFResource2::put_Version",
                    [&]() -> HRESULT { return WriteText(&ResourceRow::m_Version, newVal); });
}
STDMETHODIMP CTFResource::get_Default(BSTR* pVal) {
  // Answers the stored text as it stands; Add writes "False" in this column.
  return FinishCall(Failures(), "ITFResource2::get_Default",
                    [&]() -> HRESULT { return ReadText(&ResourceRow::m_DefaultResource, pVal); });
}
STDMETHODIMP CTFResource::get_DirtyFlag(BSTR* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_DirtyFlag",
                    [&]() -> HRESULT { return ReadText(&ResourceRow::m_DirtyFlag, pVal); });
}

STDMETHODIMP CTFResource::get_TimeStamp(DATE* pVal) {
  return FinishCall(Failures(), "ITFResource2::get_TimeStamp", [&]() -> HRESULT {
    // After this check the date is set to zero first, so every later failure answers zero.
    if (pVal == nullptr) return E_POINTER;
    *pVal = 0;
    if (detached_) return E_FAIL;
    try {
      tf::dao::OperationScope scope(database_);
      CResourceRecordSet& rows = ResourceRows();
      if (!FindRow(rows)) return E_FAIL;
      const DATE stamp = rows.m_TimeStamp;
      scope.Commit();
      *pVal = stamp;
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, Failures());
    }
  });
}

STDMETHODIMP CTFResource::put_TimeStamp(DATE newVal) {
  return FinishCall(Failures(), "ITFResource2::put_TimeStamp", [&]() -> HRESULT {
    if (detached_) return E_FAIL;
    try {
      tf::dao::OperationScope scope(database_);
      CResourceRecordSet& rows = ResourceRows();
      if (!FindRow(rows)) return E_FAIL;
      try {
        rows.Edit();
        rows.m_TimeStamp = newVal;
        // Written also when it equals the stored date.
        rows.SetFieldDirty(&ResourceRow::m_TimeStamp);
        rows.Update();
      } catch (...) {
        AbandonEdit(rows);
        throw;
      }
      scope.Commit();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, Failures());
    }
  });
}

// The argument is not read: every call stores "True", whatever is passed.
STDMETHODIMP CTFResource::put_DirtyFlag(BSTR) {
  return FinishCall(Failures(), "ITFResource2::put_DirtyFlag", [&]() -> HRESULT {
    if (detached_) return E_FAIL;
    try {
      tf::dao::OperationScope scope(database_);
      CResourceRecordSet& rows = ResourceRows();
      if (!FindRow(rows)) return E_FAIL;
      try {
        rows.Edit();
        rows.m_DirtyFlag = "True";
        rows.Update();
      } catch (...) {
        AbandonEdit(rows);
        throw;
      }
      scope.Commit();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, Failures());
    }
  });
}

STDMETHODIMP CTFResource::put_Default(BSTR newVal) {
  return FinishCall(Failures(), "ITFResource2::put_Default", [&]() -> HRESULT {
    if (detached_) return E_FAIL;
    try {
      // The argument names the resource to mark, which need not be this object's own row.
      const std::string filter = ResourceFilter(tf::BstrToUtf8(newVal));
      tf::dao::OperationScope scope(database_);
      CResourceRecordSet& rows = ResourceRows();
      // The named row is found before any row is touched: a name that names
      // no resource leaves every row as it was.
      if (!rows.FindFirst(filter)) {
        // A name that matches no row detaches this object, even though its own row is untouched.
        if (FailureRecord* failures = Failures()) {
          failures->NoteCause("no resource is named '" + tf::BstrToUtf8(newVal) + "'");
        }
        Detach();
        return E_FAIL;
      }
      // A false answer from MarkTheOnlyDefault detaches this object as well, and the scope ends
      // without Commit.
      if (!MarkTheOnlyDefault(*database_, rows, &ResourceRow::m_DefaultResource, filter)) {
        Detach();
        return E_FAIL;
      }
      scope.Commit();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, Failures());
    }
  });
}

// std::type_identity_t keeps Interface from being deduced from the link. It comes from the out
// parameter alone, and the child pointer converts to that interface.
template <class Interface>
HRESULT CTFResource::HandOutLink(std::type_identity_t<Interface>* link, Interface** out) const noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (detached_ || link == nullptr) return E_FAIL;
  *out = link;
  link->AddRef();
  return S_OK;
}

STDMETHODIMP CTFResource::get_Blocks(ITFBlocks2** pVal) {
  return FinishCall(Failures(), "ITFResource2::get_Blocks", [&] { return HandOutLink(blocks_.Get(), pVal); });
}

STDMETHODIMP CTFResource::get_SymbolTable(ITFSymbolTable2** pVal) {
  return FinishCall(Failures(), "ITFResource2::get_SymbolTable",
                    [&] { return HandOutLink(symbol_table_.Get(), pVal); });
}

STDMETHODIMP CTFResource::get_SymbolTable3(ITFSymbolTable3** pVal) {
  return FinishCall(Failures(), "ITFResource2::get_SymbolTable3",
                    [&] { return HandOutLink(symbol_table_.Get(), pVal); });
}

STDMETHODIMP CTFResource::get_Connections(ITFConnections** pVal) {
  return FinishCall(Failures(), "ITFResource2::get_Connections", [&] { return HandOutLink(connections_.Get(), pVal); });
}

STDMETHODIMP CTFResource::get_Engineer(ITFEngineer2** pVal) {
  // With the collection link gone the engineer is null, which answers E_FAIL.
  return FinishCall(Failures(), "ITFResource2::get_Engineer",
                    [&] { return HandOutLink(collection_ != nullptr ? collection_->Engineer() : nullptr, pVal); });
}

STDMETHODIMP CTFResource::Delete() {
  FailureRecord* const failures = Failures();
  return FinishCall(failures, "ITFResource2::Delete", [&]() -> HRESULT {
    // Every path past this check, a missing row included, ends in Detach, so the object is
    // detached after Delete whatever the status.
    if (detached_) return E_FAIL;
    // The list's reference may be the last but the caller's.
    tf::ComPtr<CTFResource> self(this);
    HRESULT status = E_FAIL;
    try {
      tf::dao::Database& database = *database_;
      tf::dao::OperationScope scope(&database);
      CResourceRecordSet& rows = ResourceRows();
      if (rows.FindFirst(ResourceFilter(name_))) {
        // The object leaves the collection's list before the write. When the write then fails, it
        // stays out of the list and is detached all the same.
        if (collection_ != nullptr) collection_->Unlist(name_);
        {
          // The row, the relation and the tables go together or not at all: a
          // failure halfway leaves the resource as it was. (Ended before the
          // operation commits, so that the commit is the operation's.)
          tf::dao::WriteTransaction write(database, tf::dao::StandardLockWait());
          // The row goes first, through the Resource cursor, which stays open; only the table
          // cursors are closed.
          rows.Delete();
          // No cursor of this object may stay on a table that goes.
          CloseTableCursors();
          // A resource whose relation is missing (a file written by another
          // tool) still loses its tables.
          const std::string relation = store::RelationName(name_);
          if (HasRelation(database, relation)) database.DeleteRelation(relation);
          // A failure raised in this loop ends the write without Commit, and the catch below turns
          // it into E_FAIL through CaughtStatus.
          for (const store::ResourceTable kind : store::kResourceTableDeletionOrder) {
            database.DeleteTableDef(store::TableName(kind, name_));
          }
          write.Commit();
        }
        scope.Commit();
        status = S_OK;
      }
    } catch (...) {
      status = CaughtStatus(E_FAIL, failures);
    }
    Detach();
    return status;
  });
}

}  // namespace tfs
