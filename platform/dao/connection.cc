// Opening and closing the SQLite connection, operation transactions and the
// change counter.
#include "platform/dao/connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dao/internal_schema.h"
#include "platform/dao/invariants.h"
#include "platform/dao/long_path_vfs.h"
#include "tfplatform/dao/sqlite_file.h"

namespace tf::dao {

namespace {

bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A missing file is 3024; a file in a folder that does not exist is 3044.
[[noreturn]] void ThrowMissing(const std::string& path) {
  struct stat st;
  if (::stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    ThrowDaoError(ErrorNumber::kInvalidPath, "'" + path + "' is not a valid path.");
  }
  ThrowDaoError(ErrorNumber::kFileNotFound, "Could not find file '" + path + "'.");
}

// The file that a create made: a create that fails removes that file and
// never one that has taken its place since.
struct MadeFile {
  dev_t device;
  ino_t inode;
};

// Makes the new, empty file (which SQLite takes as an empty database)
// atomically, so that two creators never both succeed, and removes log
// companions that a deleted database may have left: a new database must
// never meet a stale log.
MadeFile CreateEmptyFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    int error = errno;
    if (error == EEXIST) ThrowDaoError(ErrorNumber::kDatabaseExists, "Database '" + path + "' already exists.");
    if (error == ENOENT || error == ENOTDIR) ThrowMissing(path);
    if (error == EACCES || error == EROFS || error == EPERM) {
      ThrowDaoError(ErrorNumber::kReadOnly, "Cannot create '" + path + "': " + std::strerror(error));
    }
    if (error == ENOSPC) ThrowDaoError(ErrorNumber::kDiskFull, "Cannot create '" + path + "': disk full");
    ThrowDaoError(ErrorNumber::kGeneric, "Cannot create '" + path + "': " + std::strerror(error));
  }
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  const int error = errno;
  ::close(fd);
  if (!known) {
    ::unlink(path.c_str());
    ThrowDaoError(ErrorNumber::kGeneric, "Cannot create '" + path + "': " + std::strerror(error));
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
  return {st.st_dev, st.st_ino};
}

// Removes what a create that failed after making its file leaves: the file,
// while it is the one the create made, and the companions that its
// connection may have made.
void RemoveMadeFile(const std::string& path, const MadeFile& made) noexcept {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || st.st_dev != made.device || st.st_ino != made.inode) return;
  ::unlink(path.c_str());
  try {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
  } catch (...) {
    // Without memory for a name the companion stays; the next create at the
    // path removes it.
  }
}

// A file in write-ahead-log mode needs its -shm companion even to be read.
// When its folder cannot be written (a read-only disk, or a folder without
// write permission) and no log exists, SQLite cannot make the companion, and
// no writer can be at work either, since every writer needs the log: the file
// is then opened as immutable, which reads it without any companion, whatever
// the file's own permission.
bool NeedsImmutableOpen(const std::string& path) {
  if (::access(FolderOf(path).c_str(), W_OK) == 0) return false;
  struct stat st;
  if (::stat((path + "-wal").c_str(), &st) == 0 || ::stat((path + "-shm").c_str(), &st) == 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char header[20] = {};
  ssize_t got = ::read(fd, header, sizeof header);
  ::close(fd);
  // Bytes 18 and 19 of the header are 2 for a file in WAL mode.
  return got == static_cast<ssize_t>(sizeof header) && header[18] == 2 && header[19] == 2;
}

// `path` as an SQLite URI naming the file read-only and immutable; every
// byte that could mean something in a URI is percent-encoded.
std::string ImmutableUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
                 c == '-' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

Connection::Connection(std::string path) : path_(std::move(path)) {}

Connection::~Connection() { Close(); }

std::shared_ptr<Connection> Connection::Open(const std::string& path, OpenMode mode, bool exclusive) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    ThrowDaoError(ErrorNumber::kInvalidPath, "'" + path + "' is not a valid path.");
  }
  std::optional<MadeFile> made;
  if (mode == OpenMode::kCreate) {
    made = CreateEmptyFile(path);
  } else if (!FileExists(path)) {
    ThrowMissing(path);
  }
  try {
    std::shared_ptr<Connection> connection(new Connection(path));
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    if (mode != OpenMode::kCreate && NeedsImmutableOpen(path)) {
      flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
      rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db, flags, LongPathVfsName());
    } else {
      flags |= mode == OpenMode::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
      rc = OpenSqliteFile(path, flags, &db);
    }
    if (rc != SQLITE_OK) {
      std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
      // SQLite says "unable to open database file" for a folder, a file
      // without permission and more alike: the system's reason tells them apart.
      const int system_error = db != nullptr ? sqlite3_system_errno(db) : 0;
      if (system_error != 0) message += std::string(": ") + std::strerror(system_error);
      sqlite3_close_v2(db);
      if ((code & 0xff) == SQLITE_NOMEM) throw std::bad_alloc();
      ThrowSqliteError(code, message + " ('" + path + "')");
    }
    connection->db_ = db;
    try {
      connection->Configure(mode, exclusive);
    } catch (...) {
      connection->Close();
      throw;
    }
    return connection;
  } catch (...) {
    if (made) RemoveMadeFile(path, *made);
    throw;
  }
}

void Connection::Configure(OpenMode mode, bool exclusive) {
  sqlite3_extended_result_codes(db_, 1);
  busy_timeout_ = StandardLockWait();
  sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout_.count()));
  // Double-quoted names must always be names: a quoted name that matches no
  // column is an error, never silently a text.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  read_only_ = mode == OpenMode::kReadOnly || sqlite3_db_readonly(db_, "main") == 1;

  if (exclusive) Exec("PRAGMA locking_mode=EXCLUSIVE");
  // Reading the schema is what tells a database from another file (3049).
  {
    Statement check = Prepare("SELECT count(*) FROM sqlite_schema");
    check.Step();
  }
  Exec("PRAGMA synchronous=NORMAL");
  // A page cache of up to 64 MB instead of SQLite's 2 MB, so that the upper
  // levels of a large table's indexes stay in memory between finds and a
  // long UPDATE does not re-read its pages. It grows only as pages are read.
  SetCacheKiB(kCacheKiB);
  // Statement journals in memory. Every write fires the layer's count
  // triggers inside the operation's transaction, so SQLite keeps a statement
  // journal of the pages each statement touches; in a temporary file that
  // costs several page writes a row (the Lookup Table generator spent most of
  // its time there). The journal lives only while its statement runs: a
  // statement that rewrites a whole table holds that table's pages in memory
  // until it ends.
  Exec("PRAGMA temp_store=MEMORY");
  // REPLACE must fire delete triggers, or row counts would drift.
  Exec("PRAGMA recursive_triggers=ON");
  if (exclusive || mode == OpenMode::kCreate) PrepareForWriting();
  if (exclusive) Exec(read_only_ ? "BEGIN; SELECT count(*) FROM sqlite_schema; COMMIT" : "BEGIN EXCLUSIVE; COMMIT");
  LoadCatalog();
}

void Connection::SwitchToWriteAheadLog() {
  // Stepped here, not through Statement::Step, which would start an
  // operation's transaction first: the journal mode cannot change inside one.
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &raw, nullptr);
  std::string mode;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(raw, 0);
      mode = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    }
  }
  const int code = sqlite3_extended_errcode(db_);
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_finalize(raw);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) RaiseWith(code, message);
  if (mode != "wal") ThrowDaoError(ErrorNumber::kGeneric, "The database cannot be switched to write-ahead logging.");
}

void Connection::PrepareForWriting() {
  CheckOpen();
  if (read_only_ || prepared_for_writing_) return;
  // Set first: the switch and the upgrade are writes themselves, and come
  // back through BeginWriteIfNeeded.
  prepared_for_writing_ = true;
  try {
    // The journal mode cannot change inside a transaction; one open here was
    // begun by a write that prepared the file already.
    if (!InTransaction()) SwitchToWriteAheadLog();
    UpgradeInternalSchema(*this);
  } catch (...) {
    prepared_for_writing_ = false;
    throw;
  }
}

void Connection::Close() noexcept {
  if (db_ == nullptr) return;
  if (batch_open_) {
    // What a batch did not commit is not kept.
    batch_open_ = false;
    RollBackPending();
  }
  try {
    CommitPending();
  } catch (...) {
    // CommitPending rolled back what it could not commit.
  }
  std::vector<ConnectionDependent*> dependents;
  dependents.swap(dependents_);
  for (ConnectionDependent* dependent : dependents) dependent->OnConnectionClosing();
  ClearStatementCache();
  // close_v2: a statement still held by a guard is finalized when the guard
  // goes, and the connection really closes then.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  tables_.clear();
  by_name_.clear();
  catalog_loaded_ = false;
  scope_depth_ = 0;
  poisoned_ = false;
  prepared_for_writing_ = false;
  uncounted_tables_.clear();
}

void Connection::CheckOpen() const {
  if (db_ == nullptr) ThrowDaoError(ErrorNumber::kGeneric, "Object invalid or no longer set: the database is closed.");
}

void Connection::Raise(int rc) {
  if (db_ == nullptr) ThrowSqliteError(rc, sqlite3_errstr(rc));
  int code = sqlite3_extended_errcode(db_);
  if ((code & 0xff) != (rc & 0xff)) code = rc;
  RaiseWith(code, sqlite3_errmsg(db_));
}

void Connection::RaiseWith(int extended_code, std::string_view message) {
  int primary = extended_code & 0xff;
  bool storage =
      primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  if (db_ != nullptr && scope_depth_ > 0) {
    bool rolled_back_by_sqlite = txn_started_ && sqlite3_get_autocommit(db_) != 0;
    if (storage || rolled_back_by_sqlite) {
      if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      txn_started_ = false;
      uncounted_tables_.clear();
      poisoned_ = true;
      poison_code_ = extended_code;
      poison_message_ = std::string(message);
      NoteChange();
      InvalidateCatalog();
    }
  }
  ThrowSqliteError(extended_code, message);
}

// --- transactions -------------------------------------------------------------

void Connection::EnterScope() {
  CheckOpen();
  if (batch_open_ && poisoned_) ThrowSqliteError(poison_code_, poison_message_);
  ++scope_depth_;
}

void Connection::LeaveScope(bool may_throw) {
  // A close inside a scope ends every scope at once; the scopes then end
  // harmlessly.
  TF_INVARIANT(scope_depth_ > 0 || db_ == nullptr, "an operation scope is left only after it was entered");
  if (scope_depth_ == 0) return;
  if (--scope_depth_ > 0) {
    if (may_throw && batch_open_ && poisoned_) ThrowSqliteError(poison_code_, poison_message_);
    return;
  }
  if (poisoned_) {
    // The operation's work was rolled back: an end that may throw says so.
    poisoned_ = false;
    if (may_throw) ThrowSqliteError(poison_code_, poison_message_);
    return;
  }
  if (db_ == nullptr) return;
  if (may_throw) {
    CommitPending();
  } else {
    try {
      CommitPending();
    } catch (...) {
      // The scope ends in a destructor; CommitPending rolled back.
    }
  }
}

bool Connection::NoStatementActive() const {
  if (db_ == nullptr) return true;
  for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db_, stmt)) {
    if (sqlite3_stmt_busy(stmt)) return false;
  }
  return true;
}

bool Connection::InTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

void Connection::BeginWriteIfNeeded(std::chrono::milliseconds lock_wait) {
  CheckOpen();
  if (read_only_) ThrowDaoError(ErrorNumber::kReadOnly, "Cannot update. Database or object is read-only.");
  if (poisoned_) ThrowSqliteError(poison_code_, poison_message_);
  if (batch_open_ && !InTransaction()) RaiseLostBatch();
  if (!prepared_for_writing_) PrepareForWriting();
  if (scope_depth_ == 0 || InTransaction()) return;
  const bool other_wait = lock_wait != busy_timeout_;
  if (other_wait) sqlite3_busy_timeout(db_, static_cast<int>(lock_wait.count()));
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (other_wait) sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout_.count()));
  if (rc != SQLITE_OK) Raise(rc);
  txn_started_ = true;
  // The transaction reads the database as the last commit left it, which may
  // be another connection's commit that no read of ours has seen yet: what
  // was cached from before must be checked again.
  if (DataVersionMoved()) ++counter_;
}

void Connection::CommitPending() {
  txn_started_ = false;
  if (!InTransaction()) {
    uncounted_tables_.clear();
    return;
  }
  try {
    StartDeferredRowCounting();
  } catch (...) {
    // The transaction ended with the failure.
    NoteChange();
    InvalidateCatalog();
    throw;
  }
  int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return;
  int code = sqlite3_extended_errcode(db_);
  std::string message = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  NoteChange();
  InvalidateCatalog();
  ThrowSqliteError(code, message);
}

void Connection::RollBackPending() noexcept {
  if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  txn_started_ = false;
  uncounted_tables_.clear();
  NoteChange();
  InvalidateCatalog();
}

void Connection::RaiseLostBatch() {
  RollBackPending();
  poisoned_ = true;
  poison_code_ = SQLITE_ABORT;
  poison_message_ = "The batch's transaction was rolled back before its commit: nothing of it was kept.";
  ThrowSqliteError(poison_code_, poison_message_);
}

// --- batches ----------------------------------------------------------------------

void Connection::BeginBatch(std::chrono::milliseconds lock_wait) {
  CheckOpen();
  if (scope_depth_ != 0) ThrowDaoError(ErrorNumber::kGeneric, "A batch begins only outside every operation and batch.");
  EnterScope();
  try {
    BeginWriteIfNeeded(lock_wait);
  } catch (...) {
    LeaveScope(false);
    throw;
  }
  batch_open_ = true;
  // A batch writes far more pages than a cache holds; a large one would only
  // keep them in memory longer, so that memory grew with the batch. What
  // does not fit goes to the log, as SQLite spills it.
  SetCacheKiB(kBatchCacheKiB);
}

void Connection::SetCacheKiB(int kib) noexcept {
  if (db_ == nullptr) return;
  // Negative: the size in KiB. A failure keeps the size it had, which is
  // only slower or larger, never wrong.
  const std::string pragma = "PRAGMA cache_size=-" + std::to_string(kib);
  sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
}

void Connection::CommitBatch() {
  TF_INVARIANT(batch_open_ && scope_depth_ == 1, "a batch ends outside every operation");
  // A batch whose transaction is gone without a failure of ours (SQLite
  // rolls back on its own after some errors) must not answer success.
  if (!poisoned_ && db_ != nullptr && !InTransaction()) {
    try {
      RaiseLostBatch();
    } catch (...) {
      // Raised below, as the poison, when the scope ends.
    }
  }
  batch_open_ = false;
  // Back to the usual cache once the batch's pages are in the log.
  struct RestoreCache {
    Connection& connection;
    ~RestoreCache() { connection.SetCacheKiB(kCacheKiB); }
  } restore{*this};
  LeaveScope(true);
}

void Connection::AbandonBatch() noexcept {
  TF_INVARIANT(scope_depth_ == 1, "a batch ends outside every operation");
  batch_open_ = false;
  scope_depth_ = 0;
  poisoned_ = false;
  if (db_ != nullptr) RollBackPending();
  SetCacheKiB(kCacheKiB);
}

AtomicWrite::AtomicWrite(Connection& connection, std::chrono::milliseconds lock_wait) : connection_(connection) {
  connection_.EnterScope();
  try {
    connection_.BeginWriteIfNeeded(lock_wait);
    connection_.Exec("SAVEPOINT __tf_atomic");
    open_ = true;
  } catch (...) {
    connection_.LeaveScope(false);
    throw;
  }
}

void AtomicWrite::Commit() {
  if (!open_) return;
  // Closed only once released: a RELEASE that fails (no memory) leaves the
  // savepoint for the destructor to roll back. Otherwise an outer write's
  // rollback would meet this savepoint (of the same name) and undo only its
  // part, and the outer work would be committed without it.
  connection_.Exec("RELEASE __tf_atomic");
  open_ = false;
  // Outside any operation the transaction is this write's own: a commit that
  // fails (disk full, no memory) is raised here, not dropped when the scope
  // ends, so the write never answers success for work that is gone.
  if (connection_.ScopeDepth() == 1) connection_.CommitPending();
}

AtomicWrite::~AtomicWrite() {
  if (open_ && connection_.InTransaction()) {
    // Back to the savepoint: nothing of this write stays. A storage failure
    // may have rolled the whole transaction back already.
    sqlite3_exec(connection_.Handle(), "ROLLBACK TO __tf_atomic; RELEASE __tf_atomic", nullptr, nullptr, nullptr);
    connection_.NoteChange();
    connection_.InvalidateCatalog();
  }
  connection_.LeaveScope(false);
}

// --- change detection -----------------------------------------------------------

std::uint64_t Connection::ChangeCounter() {
  CheckOpen();
  bool moved = local_changes_ != seen_local_;
  seen_local_ = local_changes_;
  std::int64_t total = sqlite3_total_changes64(db_);
  if (total != seen_total_changes_) {
    moved = true;
    seen_total_changes_ = total;
  }
  // Inside a transaction of ours no other commit can become visible.
  if (!InTransaction() && DataVersionMoved()) moved = true;
  if (moved) ++counter_;
  return counter_;
}

bool Connection::DataVersionMoved() {
  // Stepping the pragma starts a read (or reads the open transaction's
  // snapshot), which is when SQLite learns of the commits of other
  // connections; the value moves with each of them.
  Statement version = Prepare("PRAGMA data_version");
  if (!version.Step()) return false;
  const std::int64_t value = version.ColumnInteger(0);
  if (value == seen_data_version_) return false;
  seen_data_version_ = value;
  return true;
}

// --- dependents -------------------------------------------------------------------

void Connection::Attach(ConnectionDependent* dependent) {
  CheckOpen();
  dependents_.push_back(dependent);
}

void Connection::Detach(ConnectionDependent* dependent) noexcept {
  auto it = std::find(dependents_.begin(), dependents_.end(), dependent);
  if (it != dependents_.end()) dependents_.erase(it);
}

}  // namespace tf::dao
