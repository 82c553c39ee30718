// The internal API of the engine access layer: one SQLite connection with
// its statement cache, error mapping, transaction state, change counter,
// table catalog and row counts. The public objects (Database, Recordset,
// OperationScope) are thin faces over a Connection.
//
// Rules every part of the layer keeps:
//  - No statement stays active between calls into the layer. Take statements
//    through Connection::Prepare; the Statement guard resets the statement
//    (and clears its bindings) when it goes out of scope, so a read never
//    pins a log snapshot and a DROP TABLE never meets a busy statement.
//    The one exception is a SnapshotReader on a row: it lives inside a
//    ReadSnapshot, whose transaction pins the snapshot anyway, on a
//    read-only connection, which drops nothing.
//  - Every write goes through a Statement or Exec after calling
//    BeginWriteIfNeeded(): inside an OperationScope that starts the
//    operation's transaction (BEGIN IMMEDIATE) at its first write; outside
//    any scope it does nothing and the write commits on its own.
//  - Every SQLite failure is raised with Connection::Raise (or
//    Statement::Step, which calls it), never thrown by hand from a result
//    code: Raise maps the code and rolls the operation back on a storage
//    failure.
//  - Names of tables and columns reach SQL only through QuoteIdentifier;
//    values only as bound parameters.
//  - Every table the layer creates is an ordinary rowid table, so a row's
//    identity is its rowid ("rowid" selects it whatever the columns are
//    called; a column named rowid is refused when a table is created).
//
// Thread rules: a Connection is used by one thread at a time (the objects
// of an apartment); it takes no locks. SQLite is opened without its own
// mutexes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/schema.h"
#include "tfplatform/dao/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tf::dao {

class Connection;

// ---------------------------------------------------------------------------
// Names

// Tables, indexes and triggers of the layer's own start with this prefix.
// They are never listed by the table-definition operations, and a table of
// the system may not be given a name that starts with it.
inline constexpr std::string_view kInternalPrefix = "__tf_";

// `name` as one SQLite identifier in double quotes (inner quotes doubled).
// Every character is kept, so any name of the dialect's brackets survives.
std::string QuoteIdentifier(std::string_view name);
// `text` as an SQLite text literal in apostrophes (inner apostrophes
// doubled). Only for DDL (triggers, CHECK constraints), where SQLite cannot
// take bound parameters; everything else binds its values.
std::string QuoteLiteral(std::string_view text);
// Compares names the way SQLite compares identifiers: ASCII letters without
// regard to case, every other byte exactly.
bool SameName(std::string_view a, std::string_view b);
// Lower-cases ASCII letters only: the key under which names are looked up.
std::string NameKey(std::string_view name);

// `path` as SQLite must be given it so that it names that file and nothing
// else: SQLite (as Debian builds it) reads a file name that begins with
// "file:" as a URI, so such a relative name gets "./" in front.
std::string SqliteFileName(std::string_view path);

// ---------------------------------------------------------------------------
// Errors

// Maps an SQLite result (extended code and message) to the layer's error.
// SQLITE_NOMEM throws std::bad_alloc instead. Constraint failures of the
// layer's own CHECK constraints and triggers map to their engine numbers:
// 3022 duplicate key, 3163 text too long, 3201 related record required,
// 3200 related records exist, 3314 required field is null, 3349 value out
// of the column's range. Busy/locked 3260, full 3026, read-only 3027,
// cannot open 3024 (3044 for a missing folder), not a database or corrupt
// 3049, any other failure 3000. The message keeps SQLite's text.
[[noreturn]] void ThrowSqliteError(int extended_code, std::string_view message);

// A DaoError with a message of our own.
[[noreturn]] void ThrowDaoError(ErrorNumber number, std::string message);

// ---------------------------------------------------------------------------
// Statements

// A prepared statement borrowed from a Connection's cache. While the guard
// lives, the statement is the caller's; when it goes, the statement is reset
// and its bindings cleared, then returned to the cache. Move-only.
//
//   Statement st = conn.Prepare("SELECT n FROM t WHERE k = ?");
//   st.BindText(1, key);
//   if (st.Step()) n = st.ColumnInteger(0);
class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

  // Parameters count from 1, as in SQLite.
  void BindNull(int index);
  void BindInteger(int index, std::int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, std::string_view text);  // copied by SQLite
  // Not copied: the text must stay as it is until the statement is reset or
  // the guard goes.
  void BindTextInPlace(int index, std::string_view text);
  // Binds a Value by its kind (dates as REAL, null as NULL).
  void BindValue(int index, const Value& value);
  // The same with a text bound in place (see BindTextInPlace).
  void BindValueInPlace(int index, const Value& value);

  // Steps once: true when a row is ready, false when the statement is done.
  // Raises through the connection (mapped error) on failure. The first step
  // of a statement that writes calls BeginWriteIfNeeded itself.
  bool Step();
  // Steps to the end; the rows, if any, are ignored.
  void Run();
  // Resets now (before the guard goes), keeping the bindings.
  void Reset();

  int ColumnCount() const;
  bool ColumnIsNull(int column) const;
  std::int64_t ColumnInteger(int column) const;
  double ColumnDouble(int column) const;
  std::string ColumnText(int column) const;
  // The column as a Value of the kind `type` asks for (integers for the
  // integer types and auto-number, doubles, dates, texts); SQL NULL gives
  // the null Value. A stored value of another storage class is converted
  // as SQLite converts it.
  Value ColumnValue(int column, FieldType type) const;

 private:
  friend class Connection;
  Statement(Connection* connection, sqlite3_stmt* stmt, bool cached);
  void Release() noexcept;

  Connection* connection_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool cached_ = false;  // false: finalized when the guard goes
};

// ---------------------------------------------------------------------------
// Catalog

// One table as the layer knows it: its columns in order, as they were
// appended (names in their stored spelling), and its primary key. Immutable
// once made; a schema change makes a new TableInfo, so a holder of a
// shared_ptr keeps a consistent view.
struct TableInfo {
  std::string name;                // stored spelling
  std::vector<FieldInfo> fields;   // column order; ordinalPosition filled
  std::vector<bool> nullable;      // per column: false for NOT NULL columns
  std::vector<int> primary_key;    // column indexes of the primary key, key order
  std::vector<IndexInfo> indexes;  // as appended (never the layer's extra indexes)
  // The column that is SQLite's rowid (the auto-number primary key), or -1.
  int rowid_column = -1;
  // True when the layer's row-count triggers exist for this table, so
  // RowCount is answered from the counts table.
  bool counted = false;

  // Column index by name without regard to case; -1 when there is none.
  int FieldIndex(std::string_view column) const;
};
using TableInfoPtr = std::shared_ptr<const TableInfo>;

// ---------------------------------------------------------------------------
// Dependents

// An object that lives on a connection (a record set) and must let go of it
// when the database is closed or the engine shuts down. Attach in the
// dependent's constructor, Detach in its destructor.
class ConnectionDependent {
 public:
  // Called once, before the SQLite connection closes. The dependent drops
  // every cached row and statement and reports itself closed from now on.
  // Must not throw and must not Detach (the connection is walking its list).
  virtual void OnConnectionClosing() noexcept = 0;

 protected:
  ~ConnectionDependent() = default;
};

// ---------------------------------------------------------------------------
// Connection

class Connection {
 public:
  enum class OpenMode { kReadWrite, kReadOnly, kCreate };

  // Opens `path` (given to SQLite as a plain file name, never a URI). kCreate
  // makes a new file and fails 3204 when one exists; a create that fails
  // after making its file removes it. Sets synchronous=NORMAL and a busy
  // timeout of StandardLockWait() and checks that the file is a database (3049
  // otherwise). Opening writes nothing to an existing file (a file that
  // turns out not to be the caller's must stay as it was):
  // PrepareForWriting runs at the first write, or when the owner asks for
  // it. A new file and an `exclusive` open are prepared at once. `exclusive`
  // holds the file's lock for the connection's life.
  static std::shared_ptr<Connection> Open(const std::string& path, OpenMode mode, bool exclusive = false);

  // The page cache in KiB: between batches, and while a batch is open.
  static constexpr int kCacheKiB = 65536;
  static constexpr int kBatchCacheKiB = 2048;

  // Switches the file to write-ahead logging and brings the layer's internal
  // tables, row-count triggers and declared extra indexes up to date; writes
  // nothing when nothing lacks. Once per connection; nothing on a read-only
  // one.
  void PrepareForWriting();

  ~Connection();  // commits what is pending, then closes
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Commits what is pending, tells every dependent, finalizes every
  // statement and closes the SQLite connection. Harmless when closed. After
  // it every operation but IsOpen raises 3000 ("object is closed").
  void Close() noexcept;
  bool IsOpen() const { return db_ != nullptr; }
  // Raises 3000 when closed.
  void CheckOpen() const;

  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }
  bool IsReadOnly() const { return read_only_; }

  // --- statements -------------------------------------------------------

  // A statement for `sql` (SQLite's own text), from the cache when the same
  // text was prepared before and is not in use; a text in use is prepared
  // afresh for this guard. Raises on a prepare error.
  Statement Prepare(std::string_view sql);
  // Runs `sql` (one or more statements, no parameters, no rows wanted)
  // without caching it.
  void Exec(std::string_view sql);
  // Finalizes every cached statement that is not in use (those in use are
  // finalized when their guard goes). Called after schema changes.
  void ClearStatementCache() noexcept;

  // Raises the mapped error of result `rc` with the connection's message.
  // A storage failure (full, I/O error, corruption) inside an operation's
  // transaction rolls the transaction back and makes the rest of the
  // operation fail with the same error.
  [[noreturn]] void Raise(int rc);
  // The same with a code and message taken earlier (a statement that was
  // reset since keeps its message this way).
  [[noreturn]] void RaiseWith(int extended_code, std::string_view message);

  // --- transactions -----------------------------------------------------

  // Operation scopes nest; the outermost end commits the transaction if one
  // was started (also when the operation failed). A commit that fails is
  // rolled back and raised from LeaveScope only when `mayThrow`, and so is
  // the storage failure that rolled the operation back before.
  void EnterScope();
  void LeaveScope(bool may_throw);
  int ScopeDepth() const { return scope_depth_; }
  // Call before every write. Prepares the file for writing on the first
  // one. Inside a scope: starts the transaction with BEGIN IMMEDIATE
  // (waiting up to `lockWait` for another writer) if none is open. Outside a
  // scope: nothing more. Raises 3027 on a read-only connection, 3260 when
  // the lock is still held after the wait.
  void BeginWriteIfNeeded(std::chrono::milliseconds lock_wait = StandardLockWait());
  bool InTransaction() const;
  // Whether every statement of the connection is reset: true between calls
  // into the layer (an active read would pin a log snapshot).
  bool NoStatementActive() const;
  // Commits the open transaction, if any (Close, destruction, compaction).
  void CommitPending();

  // --- batches (tfplatform/dao/batch.h) ----------------------------------

  // Opens the outermost scope and takes the write lock at once (as
  // BeginWriteIfNeeded does, waiting up to `lock_wait`). Raises 3000 when a
  // scope is open already; nothing stays open when it raises.
  void BeginBatch(std::chrono::milliseconds lock_wait);
  // Ends the batch's scope with a commit, as an operation's end does with
  // `may_throw`. A transaction that SQLite ended on its own inside the batch
  // (the rest of its writes would have started a new one) is raised as lost.
  void CommitBatch();
  // Ends the batch's scope and rolls its transaction back. Everything that
  // may have read its rows sees the change: the change counter moves, the
  // catalog is reloaded, record sets learn of it from SQLite's rollback hook.
  void AbandonBatch() noexcept;
  // Whether a batch holds the outermost scope. While one does, a storage
  // failure that rolled it back makes every later scope fail at its start
  // and at its end, not only at its writes: no call answers success inside a
  // batch that is gone.
  bool BatchOpen() const { return batch_open_; }

  // --- change detection -------------------------------------------------

  // A number that moves whenever anything in the database may have changed
  // since it was last read: a write through this connection (rows or schema,
  // triggers and cascades included) or a commit by another connection or
  // process. Costs one small query (it starts a read to see the other
  // connections' commits) unless a transaction of ours is open.
  std::uint64_t ChangeCounter();
  // Moves the counter by hand (schema changes call it).
  void NoteChange() { ++local_changes_; }

  // --- catalog ----------------------------------------------------------

  // The table of that name (without regard to case), or null. The catalog is
  // reloaded when the schema changed by any path.
  TableInfoPtr FindTable(std::string_view name);
  // The same, raising 3078 ("table not found") when there is none.
  TableInfoPtr Table(std::string_view name);
  // Tables of the system in creation order (internal tables left out).
  std::vector<TableInfoPtr> Tables();
  // Forgets the catalog; the next lookup reloads it.
  void InvalidateCatalog() noexcept;

  // --- row counts -------------------------------------------------------

  // The number of rows of `table` as the database stands now (this
  // connection's pending writes and other connections' commits included),
  // in constant time where the table is counted, else with COUNT(*).
  std::int64_t RowCount(const TableInfo& table);
  // Row counting for a table made in the open transaction starts when the
  // transaction commits, or at the table's first count before that: nobody
  // else sees the table until then, and the rows a new table is filled with
  // cost no trigger each. Without an open transaction it starts at once.
  void CountRowsFromCommit(std::string_view table);

  // --- dependents -------------------------------------------------------

  void Attach(ConnectionDependent* dependent);
  void Detach(ConnectionDependent* dependent) noexcept;

  // The same connection behind a public Database (for the record-set part,
  // which opens its record sets on it).
  static std::shared_ptr<Connection> Of(const Database& database);

 private:
  friend class Statement;
  explicit Connection(std::string path);
  void Configure(OpenMode mode, bool exclusive);
  void ReturnToCache(sqlite3_stmt* stmt) noexcept;
  // Removes `table` from the tables whose counting waits for the commit;
  // true when it was there.
  bool TakeUncounted(std::string_view table);
  // Counting for one table, all or nothing.
  void StartRowCounting(std::string_view table);
  // Before COMMIT: starts the counting of the waiting tables still there. A
  // table it fails for stays uncounted (counted with COUNT(*) until a
  // writable open adds its counting); a failure that ended the transaction
  // is raised.
  void StartDeferredRowCounting();
  // Rolls the open transaction back and forgets what it left pending.
  void RollBackPending() noexcept;
  // Makes the rest of the batch fail with `message` (its transaction ended
  // without a failure of ours being raised).
  [[noreturn]] void RaiseLostBatch();
  void SwitchToWriteAheadLog();
  void SetCacheKiB(int kib) noexcept;
  void LoadCatalog();
  std::int64_t SchemaCookie();
  // Reads SQLite's data version; true when it moved since the last read.
  bool DataVersionMoved();

  struct CacheEntry {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
    bool stale = false;  // finalize instead of returning to the cache
  };

  sqlite3* db_ = nullptr;
  std::string path_;
  bool read_only_ = false;
  // How long a statement waits for another writer: set when the file opens.
  std::chrono::milliseconds busy_timeout_ = kDefaultLockWait;
  bool prepared_for_writing_ = false;

  // Looked up by the text as given, without making a string of it.
  struct TextHash {
    using is_transparent = void;  // NOLINT(readability-identifier-naming): the standard library asks for this name
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  using Cache = std::unordered_map<std::string, CacheEntry, TextHash, std::equal_to<>>;
  Cache cache_;
  // Each cached statement's own entry (elements of an unordered map keep
  // their place when it grows), so that returning one hashes no text.
  std::unordered_map<sqlite3_stmt*, Cache::value_type*> cache_entry_of_;

  int scope_depth_ = 0;
  bool batch_open_ = false;                    // the outermost scope is a batch's
  std::vector<std::string> uncounted_tables_;  // see CountRowsFromCommit
  bool txn_started_ = false;                   // BEGIN IMMEDIATE of an operation is open
  // Set when a storage failure rolled the operation back: the rest of the
  // outermost operation fails with this error instead of writing anew.
  bool poisoned_ = false;
  int poison_code_ = 0;
  std::string poison_message_;

  std::uint64_t counter_ = 0;
  std::uint64_t local_changes_ = 0;
  std::uint64_t seen_local_ = 0;
  std::int64_t seen_total_changes_ = -1;
  std::int64_t seen_data_version_ = -1;

  bool catalog_loaded_ = false;
  std::int64_t catalog_cookie_ = -1;
  std::uint64_t catalog_version_ = 0;
  std::vector<TableInfoPtr> tables_;                       // creation order
  std::unordered_map<std::string, TableInfoPtr> by_name_;  // NameKey -> table
  bool counts_table_ = false;                              // the internal counts table exists

  std::vector<ConnectionDependent*> dependents_;
};

// Makes several statements of one layer operation all-or-nothing (a table
// with its metadata and triggers, an ordered UPDATE in two steps, a row
// written with its cascade): enters an operation scope, starts the write
// (BEGIN IMMEDIATE when no transaction is open) and opens a savepoint.
// Commit() keeps the work; leaving without Commit() rolls back to the
// savepoint. Outside any operation Commit() also commits the transaction
// and raises a commit that fails; inside one the work joins the
// operation's transaction.
class AtomicWrite {
 public:
  explicit AtomicWrite(Connection& connection, std::chrono::milliseconds lock_wait = StandardLockWait());
  ~AtomicWrite();
  void Commit();
  // False once a storage failure rolled the transaction back.
  bool IsIntact() const { return open_ && connection_.InTransaction(); }

  AtomicWrite(const AtomicWrite&) = delete;
  AtomicWrite& operator=(const AtomicWrite&) = delete;

 private:
  Connection& connection_;
  bool open_ = false;
};

}  // namespace tf::dao
