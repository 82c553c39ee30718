// Opening, creating and closing the server object's tag file.
#include <new>
#include <string>

#include "core/schema_upgrade.h"
#include "core/server_waits.h"
#include "core/tag_file_deletion.h"
#include "core/tag_file_server.h"
#include "engineering/resources_collection.h"
#include "namespace/create_lookup_table.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/store_indexes.h"
#include "store/table_layout.h"
#include "store/table_names.h"
#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

// The locale text new tag files are created with.
constexpr char kCreateLocale[] = ";LANGID=0x0409;CP=1252;COUNTRY=0";
// At most this many characters of an error's message reach the trace log.
constexpr std::size_t kMaxTracedMessage = 512;

// The result columns of the progress lines: each "OK" or "FAILED" stands
// after as many blanks as its line's text needs.
constexpr char kWorkspaceOk[] = "                                OK\n";
constexpr char kWorkspaceFailed[] = "                                FAILED\n";
constexpr char kDatabaseObjectOk[] = "                                     OK\n";
constexpr char kDatabaseObjectFailed[] = "                                     FAILED\n";
constexpr char kTagFileOk[] = "                        OK\n";

// The cause of Open and Create without a tag-file path.
constexpr char kNoPath[] = "no tag-file path is set (TagFile is empty)";

std::wstring TracedMessage(const char* message) noexcept {
  try {
    std::wstring text = tf::Utf8ToWide(message != nullptr ? message : "");
    if (text.size() > kMaxTracedMessage) text.resize(kMaxTracedMessage);
    return text;
  } catch (...) {
    return {};
  }
}

}  // namespace

HRESULT CTagFileServer2::OpenDatabase() noexcept {
  Trace("> CTagFileServer2::OpenDatabase()\n");
  // An open starts from the file as it stands: the lookup index must not be
  // built from rows that a batch has not committed.
  batch_.End();
  HRESULT result = S_OK;
  if (database_ == nullptr) {
    Trace("  Try to create DAO Workspace...\n");
    try {
      workspace_ = tf::dao::Engine::Instance().OpenWorkspace();
      Trace(kWorkspaceOk);
    } catch (const std::exception& error) {
      Trace(kWorkspaceFailed);
      failures_.NoteCause(error);
      result = E_DATABASEERROR;
    } catch (...) {
      Trace(kWorkspaceFailed);
      failures_.NoteCause("the engine's workspace cannot be opened");
      result = E_DATABASEERROR;
    }
    if (SUCCEEDED(result)) {
      Trace("  Try to create CTFDataBase object...\n");
      database_.reset(new (std::nothrow) CTFDataBase(workspace_.get()));
      if (database_ == nullptr) {
        Trace(kDatabaseObjectFailed);
        Trace("< CTagFileServer2::OpenDatabase() return E_OUTOFMEMORY\n");
        return E_OUTOFMEMORY;
      }
      Trace(kDatabaseObjectOk);
    }
  }

  if (SUCCEEDED(result)) {
    try {
      OpenAndIndex();
    } catch (const tf::dao::DaoError& error) {
      Trace("  CDaoException: %ws\n", TracedMessage(error.what()).c_str());
      failures_.NoteCause(error);
      result = E_DATABASEERROR;
    } catch (const std::bad_alloc& error) {
      Trace("  CMemoryException: %ws\n", L"Out of memory.");
      failures_.NoteCause(error);
      result = E_DATABASEERROR;
    } catch (const std::exception& error) {
      Trace("  CException: %ws\n", TracedMessage(error.what()).c_str());
      failures_.NoteCause(error);
      result = E_DATABASEERROR;
    } catch (...) {
      Trace("  Unknown Error\n");
      failures_.NoteCause("an unknown error");
      result = E_DATABASEERROR;
    }
  }

  if (FAILED(result)) {
    if (database_ != nullptr) DropDatabase();
  } else {
    cursor_set_.SetDatabase(database_->Engine());
  }
  Trace("< CTagFileServer2::OpenDatabase() return %X\n", static_cast<unsigned>(result));
  return result;
}

void CTagFileServer2::OpenAndIndex() {
  Trace("  Try to open tagfile...\n");
  DeclareStoreIndexes();
  database_->Open(given_tag_file_path_, false, false, "");
  Trace(kTagFileOk);
  tf::dao::Database* database = database_->Engine();
  if (database == nullptr) throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "The tag file is not open.");
  // A tag file holds a Resource table from its creation on. Nothing is
  // written to a file before it is known to be one: a database of another
  // program, or an empty file, stays exactly as it was.
  if (!store::HasTable(*database, store::kResourceTableName)) {
    throw tf::dao::DaoError(tf::dao::ErrorNumber::kNotADatabase,
                            "'" + given_tag_file_path_ + "' is not a tag file: it has no Resource table.");
  }
  database->PrepareForWriting();
  // Everything the open writes (the schema brought up to date, a new Lookup
  // Table) is committed once, when the open ends.
  tf::dao::OperationScope scope(database);
  UpgradeTagFileSchema(*database);
  if (!store::HasTable(*database, store::kLookupTableName)) (void)tfs::CreateLookUpTable(Session());
  // Committed before the index is read from it: an open whose commit fails
  // (disk full) fails, instead of serving rows that are not in the file.
  scope.Commit();
  BuildLookupIndex(*database);
}

void CTagFileServer2::BuildLookupIndex(tf::dao::Database& database) {
  index_.Clear();
  try {
    CLookupTable rows(&database);
    rows.Open("SELECT * FROM " + store::Bracketed(store::kLookupTableName), /*forwardOnly=*/true);
    while (!rows.IsEOF()) {
      const std::string_view server =
          SelectServerName(rows.m_AbsoluteAddress, distribution_.prefixes, distribution_.servers);
      if (FAILED(index_.Append(rows.m_ElementName, rows.m_AbsoluteAddress, server))) throw std::bad_alloc();
      rows.MoveNext();
    }
    rows.Close();
    index_.Finish();
  } catch (...) {
    // An index that answers for some names and not for others would give
    // wrong answers: none is kept.
    index_.Clear();
    throw;
  }
}

void CTagFileServer2::DropDatabase() noexcept {
  // Nothing may keep reaching the engine database once it is gone.
  if (resources_) resources_->DetachAll();
  cursor_set_.SetDatabase(nullptr);
  database_.reset();
}

STDMETHODIMP CTagFileServer2::Open() {
  Trace("> CTagFileServer2::Open()\n");
  if (tag_file_path_.empty()) {
    Trace("  Error: Tagfile=\n");
    Trace("< CTagFileServer2::Open() return E_FAIL\n");
    failures_.NoteCause(kNoPath);
    return failures_.Finish("Open", E_FAIL);
  }
  const HRESULT result = OpenDatabase();
  Trace("< CTagFileServer2::Open() return %X\n", static_cast<unsigned>(result));
  return failures_.Finish("Open", result);
}

STDMETHODIMP CTagFileServer2::Create() { return failures_.Finish("Create", CreateTagFile()); }

HRESULT CTagFileServer2::CreateTagFile() noexcept {
  batch_.End();
  if (database_ != nullptr) {
    failures_.NoteCause("a tag file is open in this server object: close it first");
    return E_CREATEDATABASEFAILED;
  }
  if (given_tag_file_path_.empty()) {
    failures_.NoteCause(kNoPath);
    return E_FAIL;
  }
  try {
    std::string existing;
    if (tf::FindExistingPath(given_tag_file_path_, existing) && FAILED(DeleteTagFile(existing))) {
      failures_.NoteCause("'" + existing +
                          "' cannot be deleted: another connection holds it open, it is no file, or it cannot be "
                          "written");
      return E_ACCESSDENIED;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  std::unique_ptr<CTFDataBase> database(new (std::nothrow) CTFDataBase());
  if (database == nullptr) return E_OUTOFMEMORY;
  try {
    DeclareStoreIndexes();
    database->Create(given_tag_file_path_, kCreateLocale, 0);
  } catch (const std::exception& error) {
    failures_.NoteCause(error);
    return E_DATABASEERROR;
  } catch (...) {
    return E_DATABASEERROR;
  }
  HRESULT created = E_FAIL;
  try {
    tf::dao::OperationScope scope(database->Engine());
    CResourceRecordSet resources(database->Engine());
    created = resources.CreateTable(store::kResourceTableName);
    // A commit that fails (disk full) leaves no Resource table.
    scope.Commit();
  } catch (const std::exception& error) {
    failures_.NoteCause(error);
    created = E_FAIL;
  } catch (...) {
    created = E_FAIL;
  }
  if (FAILED(created)) {
    // The new file stays on disk.
    database->Close();
    return E_FAIL;
  }
  database_ = std::move(database);
  return S_OK;
}

STDMETHODIMP CTagFileServer2::Close() {
  CloseTagFile();
  return S_OK;
}

void CTagFileServer2::CloseTagFile() noexcept {
  // What a batch did not commit is not kept.
  batch_.End();
  if (resources_) resources_->DetachAll();
  ServerWait(kCloseWait);
  cursor_set_.CloseAll();
  if (database_ == nullptr) return;
  database_->ForceClose();
  DropDatabase();
  if (workspace_ != nullptr) {
    try {
      workspace_->Close();
    } catch (...) {
      // Discarded all the same.
    }
    workspace_.reset();
  }
  index_.Clear();
}

}  // namespace tfs
