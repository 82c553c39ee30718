// Statement guards and the connection's cache of prepared statements.
#include <sqlite3.h>

#include <string>
#include <utility>

#include "platform/dao/connection.h"

namespace tf::dao {

namespace {
// Past this many cached texts the idle ones are dropped: record sets over
// ever new tables or texts must not grow the cache without bound.
constexpr std::size_t kMaxCachedStatements = 512;
}  // namespace

// A cached handle belongs to the connection's cache and is given back there on release rather than
// finalized.
Statement::Statement(Connection* connection, sqlite3_stmt* stmt, bool cached)
    : connection_(connection), stmt_(stmt), cached_(cached) {}

// The source is left without a handle, so only one guard ever releases it.
Statement::Statement(Statement&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      cached_(other.cached_) {}

// The self-check keeps Release from giving away the handle that is about to be taken.
Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    Release();
    connection_ = std::exchange(other.connection_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    cached_ = other.cached_;
  }
  return *this;
}

Statement::~Statement() { Release(); }

// A cached handle goes back to its connection. Any other handle, including a cached one whose
// connection pointer is gone, is finalized. Both pointers are cleared, so a second call does
// nothing.
void Statement::Release() noexcept {
  if (stmt_ == nullptr) return;
  if (cached_ && connection_ != nullptr) {
    connection_->ReturnToCache(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  connection_ = nullptr;
}

namespace {
void CheckBind(Connection* connection, int rc) {
  if (rc != SQLITE_OK) connection->Raise(rc);
}
}  // namespace

void Statement::BindNull(int index) { CheckBind(connection_, sqlite3_bind_null(stmt_, index)); }

void Statement::BindInteger(int index, std::int64_t value) {
  CheckBind(connection_, sqlite3_bind_int64(stmt_, index, value));
}

void Statement::BindDouble(int index, double value) {
  CheckBind(connection_, sqlite3_bind_double(stmt_, index, value));
}

void Statement::BindText(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away right after
  // the call.
  CheckBind(connection_, sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

// With SQLITE_STATIC SQLite keeps only the pointer: the text must stay alive and unchanged until
// the statement is reset, rebound or finalized.
void Statement::BindTextInPlace(int index, std::string_view text) {
  CheckBind(connection_, sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
}

// Only text differs from BindValue: numbers are bound by value either way.
void Statement::BindValueInPlace(int index, const Value& value) {
  if (value.GetKind() == Value::Kind::kText) {
    BindTextInPlace(index, value.AsText());
  } else {
    BindValue(index, value);
  }
}

void Statement::BindValue(int index, const Value& value) {
  switch (value.GetKind()) {
    case Value::Kind::kNull:
      BindNull(index);
      break;
    case Value::Kind::kInteger:
      BindInteger(index, value.AsInteger());
      break;
    // A date is bound as its double.
    case Value::Kind::kDouble:
    case Value::Kind::kDate:
      BindDouble(index, value.AsDouble());
      break;
    case Value::Kind::kText:
      BindText(index, value.AsText());
      break;
  }
}

bool Statement::Step() {
  // A statement that writes starts the operation's transaction before its
  // first step (a safety net: writers call BeginWriteIfNeeded anyway).
  // On a read-only connection SQLite itself refuses what would write (and
  // lets VACUUM INTO, which writes only its target, run).
  if (!connection_->IsReadOnly() && !sqlite3_stmt_busy(stmt_) && !sqlite3_stmt_readonly(stmt_)) {
    connection_->BeginWriteIfNeeded();
  }
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Keep the message of the failed step: the reset below must not replace it.
  int code = sqlite3_extended_errcode(connection_->Handle());
  std::string message = sqlite3_errmsg(connection_->Handle());
  sqlite3_reset(stmt_);
  connection_->RaiseWith(code, message);
}

// Steps until SQLITE_DONE and drops any rows; a failure throws from Step.
void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() { sqlite3_reset(stmt_); }

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::ColumnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::ColumnInteger(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::ColumnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::ColumnText(int column) const {
  // sqlite3_column_text gives null both for a NULL value and on an allocation failure; the
  // connection's error code tells them apart.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) {
    if (sqlite3_errcode(sqlite3_db_handle(stmt_)) == SQLITE_NOMEM) throw std::bad_alloc();
    return {};
  }
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

// NULL always gives an empty Value. Otherwise the stored type wins over the declared one: a kLong
// field holding 2.5 gives Double 2.5, and one holding "abc" gives Text.
Value Statement::ColumnValue(int column, FieldType type) const {
  int storage = sqlite3_column_type(stmt_, column);
  if (storage == SQLITE_NULL) return Value();
  switch (type) {
    case FieldType::kBoolean:
    case FieldType::kByte:
    case FieldType::kInteger:
    case FieldType::kLong:
      if (storage == SQLITE_FLOAT) return Value::Double(ColumnDouble(column));
      if (storage == SQLITE_TEXT) return Value::Text(ColumnText(column));
      return Value::Integer(ColumnInteger(column));
    case FieldType::kCurrency:
    case FieldType::kSingle:
    case FieldType::kDouble:
      if (storage == SQLITE_TEXT) return Value::Text(ColumnText(column));
      return Value::Double(ColumnDouble(column));
    case FieldType::kDate:
      if (storage == SQLITE_TEXT) return Value::Text(ColumnText(column));
      return Value::Date(ColumnDouble(column));
    case FieldType::kText:
    case FieldType::kMemo:
    case FieldType::kLongBinary:
      return Value::Text(ColumnText(column));
  }
  // A type that no case names is read as text.
  return Value::Text(ColumnText(column));
}

// --- the cache ---------------------------------------------------------------

Statement Connection::Prepare(std::string_view sql) {
  CheckOpen();
  // A cached handle is reused only when idle and not stale; in_use keeps it taken until
  // ReturnToCache.
  auto found = cache_.find(sql);
  if (found != cache_.end() && !found->second.in_use && !found->second.stale) {
    found->second.in_use = true;
    return Statement(this, found->second.stmt, true);
  }
  std::string key(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // SQLITE_PREPARE_PERSISTENT tells SQLite the handle will be kept and reused; the length is
  // passed, so the text needs no terminator.
  int rc = sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    Raise(rc);
  }
  // OK with no handle means the text held no statement, only blanks or comments.
  if (stmt == nullptr) ThrowDaoError(ErrorNumber::kGeneric, "empty statement");
  // Only blanks and semicolons may follow the first statement: "SELECT 1;\n" passes and "SELECT 1;
  // SELECT 2" is refused.
  for (const char* p = tail; p != nullptr && *p != '\0'; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';') {
      sqlite3_finalize(stmt);
      ThrowDaoError(ErrorNumber::kGeneric, "more than one statement in one text");
    }
  }
  // The new handle is uncached and is finalized on release, so the cache keeps one handle per
  // text.
  if (found != cache_.end()) {
    // The cached copy is busy (a nested use of the same text) or stale.
    return Statement(this, stmt, false);
  }
  // At the limit the idle entries are dropped. Entries in use stay, marked stale.
  if (cache_.size() >= kMaxCachedStatements) ClearStatementCache();
  auto placed = cache_.emplace(std::move(key), CacheEntry{stmt, true, false}).first;
  // Maps the handle back to its entry, so ReturnToCache can find it from the handle alone.
  cache_entry_of_.emplace(stmt, &*placed);
  return Statement(this, stmt, true);
}

void Connection::ReturnToCache(sqlite3_stmt* stmt) noexcept {
  // Reset and cleared bindings let the next user start before the first row with every parameter
  // NULL.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  auto found = cache_entry_of_.find(stmt);
  if (found == cache_entry_of_.end()) {
    sqlite3_finalize(stmt);
    return;
  }
  Cache::value_type& entry = *found->second;
  // An entry cleared while in use is removed and finalized now that its user is done.
  if (entry.second.stale) {
    cache_entry_of_.erase(found);
    cache_.erase(cache_.find(entry.first));
    sqlite3_finalize(stmt);
    return;
  }
  entry.second.in_use = false;
}

void Connection::ClearStatementCache() noexcept {
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A handle in use cannot be finalized under its user. Once stale it is skipped by Prepare and
    // finalized by ReturnToCache.
    if (it->second.in_use) {
      it->second.stale = true;
      ++it;
    } else {
      cache_entry_of_.erase(it->second.stmt);
      sqlite3_finalize(it->second.stmt);
      it = cache_.erase(it);
    }
  }
}

void Connection::Exec(std::string_view sql) {
  CheckOpen();
  std::string text(sql);
  char* message = nullptr;
  // Unlike Prepare, sqlite3_exec runs every statement in the text.
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The message must be copied before sqlite3_free. With none, SQLite's text for the code stands
    // in.
    std::string copy = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    RaiseWith(sqlite3_extended_errcode(db_), copy);
  }
}

}  // namespace tf::dao
