// ITFResources2::Add: a new resource's row, its five tables, its relation
// and its connections.
#include <new>
#include <vector>

#include "engineering/call_failures.h"
#include "engineering/connection_names_argument.h"
#include "engineering/connections_collection.h"
#include "engineering/moniker_text.h"
#include "engineering/resources_collection.h"
#include "session/tag_file_session.h"
#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/connection_record_set.h"
#include "store/sql_text.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/date.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/write_transaction.h"

namespace tfs {

namespace {

// Written into the Version column of each row Add creates; rows already in the tag file keep the
// version they hold.
constexpr std::string_view kNewResourceVersion = "Tessaro Net 1.0";

// Whether a safe name can stand in every table name of the resource: not
// empty, and without the control characters the engine refuses in a name.
bool IsUsableResourceId(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    // The cast to unsigned char keeps the bytes of multi-byte UTF-8 characters (0x80 and up) from
    // reading as negative and being refused as control characters.
    if (code < 0x20 || code == 0x7f) return false;
  }
  return true;
}

// Each kind has its own record set, which knows that table's columns. The closing return answers
// for a kind value outside the listed enumerators.
HRESULT CreateResourceTable(tf::dao::Database& database, store::ResourceTable kind, const std::string& name) {
  const std::string table = store::TableName(kind, name);
  switch (kind) {
    case store::ResourceTable::kConnection:
      return CConnectionRecordSet(&database).CreateTable(table);
    case store::ResourceTable::kBlock:
      return CBlockRecordSet(&database).CreateTable(table);
    case store::ResourceTable::kTagList:
      return CTagListRecordSet(&database).CreateTable(table);
    case store::ResourceTable::kStructure:
      return CStructureRecordSet(&database).CreateTable(table);
    case store::ResourceTable::kBounds:
      return CBoundsRecordSet(&database).CreateTable(table);
  }
  return E_CREATETABLEFAILED;
}

}  // namespace

STDMETHODIMP CTFResources::Add(BSTR bstrName, BSTR bstrVextPath, BSTR bstrDCOMAddress, BSTR bstrInstanceName,
                               VARIANT varConnection, ITFResource2** ppResource) {
  FailureRecord* const failures = FailuresOf(session_);
  return FinishCall(failures, "ITFResources2::Add", [&]() -> HRESULT {
    // After this check the out pointer is cleared first, so every later failure leaves it null.
    if (ppResource == nullptr) return E_POINTER;
    *ppResource = nullptr;
    tf::dao::Database* database = session_ != nullptr ? session_->Database() : nullptr;
    if (database == nullptr) return E_NOTAGFILEOPEN;
    try {
      // The check runs on the safe name, not on the argument: a name made only of characters
      // MakeSafeName drops is refused, while the cause quotes the name as given.
      const std::string name = MakeSafeName(tf::BstrToUtf8(bstrName));
      if (!IsUsableResourceId(name)) {
        if (failures != nullptr) {
          failures->NoteCause("the resource name '" + tf::BstrToUtf8(bstrName) +
                              "' is empty or holds control characters once the characters a name cannot hold are "
                              "dropped");
        }
        return E_INVALIDARG;
      }
      tf::dao::OperationScope scope(database);
      tf::ComPtr<CTFResource> resource;
      const HRESULT status =
          AddResource(*database, name, bstrVextPath, bstrDCOMAddress, bstrInstanceName, varConnection, resource);
      // Once the row and tables are written, a resource object comes back and the scope commits.
      // This holds even when the status is the failure from reading the connections, so the caller
      // then gets both.
      if (!resource) return status;
      scope.Commit();
      *ppResource = resource.Detach();
      return status;
    } catch (...) {
      // Any exception ends here, the bad_alloc raised when no object can be made included.
      // E_DATABASEERROR is passed as the status to fall back on, and the out pointer stays null.
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

HRESULT CTFResources::AddResource(tf::dao::Database& database, const std::string& name, BSTR vext_path,
                                  BSTR dcom_address, BSTR instance_name, const VARIANT& connections,
                                  tf::ComPtr<CTFResource>& resource) {
  if (Rows()->FindFirst("[Resource ID] = '" + QuoteSqlText(name) + "'")) {
    if (session_ != nullptr) session_->Failures().NoteCause("a resource named '" + name + "' exists");
    return E_ALREADYEXISTS;
  }

  std::vector<std::string> connection_names;
  // Read before anything is written, but an unreadable argument is reported only after the row and
  // tables exist.
  const bool connections_readable = ReadConnectionNames(connections, connection_names);

  const HRESULT written = WriteRowAndTables(database, name, tf::BstrToUtf8(vext_path), tf::BstrToUtf8(dcom_address),
                                            tf::BstrToUtf8(instance_name));
  if (FAILED(written)) return written;

  resource = ObjectFor(name);
  if (!resource) throw std::bad_alloc();
  if (!connections_readable) {
    if (session_ != nullptr) session_->Failures().NoteCause("the connections are neither a name nor an array of names");
    return E_FAIL;
  }

  CTFConnections* collection = resource->Connections();
  // Only the first name can become the default: if its add is refused, no connection is made
  // default. With {"A", "A", "B"} and the duplicate refused, A is the default and B is added
  // plain. Errors other than DaoError leave through Add's catch.
  for (std::size_t i = 0; i < connection_names.size(); ++i) {
    tf::ComPtr<CTFConnection> connection;
    try {
      connection = collection->AddConnection(connection_names[i]);
    } catch (const tf::dao::DaoError&) {
      continue;  // a name the table refuses (a duplicate, say) is skipped
    }
    if (i == 0) connection->SetDefault(connection_names[i]);
  }
  return S_OK;
}

HRESULT CTFResources::WriteRowAndTables(tf::dao::Database& database, const std::string& name,
                                        const std::string& vext_path, const std::string& dcom_address,
                                        const std::string& instance_name) {
  // Row, tables and relation are kept only all together: leaving without
  // Commit puts the tag file back as it was.
  tf::dao::WriteTransaction write(database, tf::dao::StandardLockWait());
  CResourceRecordSet& rows = *Rows();
  try {
    rows.AddNew();
    rows.m_ResourceID = name;
    rows.m_VextPath = vext_path;
    rows.m_DCOMAddress = dcom_address;
    rows.m_InstanceName = instance_name;
    // The moniker is derived from the address and instance name only here. The later put_ calls
    // for those columns each write one column and leave the moniker as it is.
    rows.m_Moniker = MonikerText(dcom_address, instance_name);
    rows.m_Version = kNewResourceVersion;
    // A new resource is neither the default nor dirty; put_Default and put_DirtyFlag change these.
    rows.m_DefaultResource = "False";
    rows.m_DirtyFlag = "False";
    rows.m_TimeStamp = tf::Now();
    rows.Update();
  } catch (...) {
    // Cancels the pending AddNew so the cursor is out of edit mode before the uncommitted
    // transaction ends.
    AbandonEdit(rows);
    return CaughtStatus(E_DATABASEERROR, FailuresOf(session_));
  }
  for (const store::ResourceTable kind : store::kResourceTableCreationOrder) {
    // Returning here ends the write uncommitted, so the row and any tables made before the failing
    // one go too.
    if (FAILED(CreateResourceTable(database, kind, name))) return E_CREATETABLEFAILED;
  }
  try {
    database.CreateRelation(store::StructureBoundsRelation(name));
  } catch (...) {
    return CaughtStatus(E_CREATETABLEFAILED, FailuresOf(session_));
  }
  write.Commit();
  return S_OK;
}

}  // namespace tfs
