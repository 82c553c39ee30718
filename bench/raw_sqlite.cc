/*
 * Owns a SQLite connection and its prepared statements, and turns every failed open, prepare, step
 * or exec into std::runtime_error carrying SQLite's message. A RawStatement is prepared on a
 * RawDatabase's handle, stepped until it reports done, and reset to run again with its bindings
 * kept. Statements must be destroyed before the database they were prepared on.
 */
#include "bench/raw_sqlite.h"

#include <stdexcept>

namespace bench {

namespace {

// A null handle means sqlite3_open_v2 made none, so the failure is reported as out of memory.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  throw std::runtime_error(std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

RawStatement::RawStatement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    Fail(db, "prepare " + std::string(sql));
  }
}

RawStatement::~RawStatement() { sqlite3_finalize(stmt_); }

bool RawStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code is a failure; Fail never returns, so no value is needed after it.
  Fail(db_, "step");
}

void RawStatement::Run() {
  while (Step()) {
  }
  Reset();
}

void RawStatement::Reset() { sqlite3_reset(stmt_); }

void RawStatement::Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void RawStatement::Bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

void RawStatement::Bind(int index, std::string_view text) {
  if (text.empty()) {
    sqlite3_bind_null(stmt_, index);
  } else {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after the bind.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

void RawStatement::BindNull(int index) { sqlite3_bind_null(stmt_, index); }

RawDatabase::RawDatabase(const std::string& path) {
  // Without SQLITE_OPEN_CREATE a missing file fails. A handle made on failure is closed here,
  // since the destructor does not run for a throwing constructor.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 10000);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
}

RawDatabase::~RawDatabase() { sqlite3_close(db_); }

void RawDatabase::Exec(std::string_view sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error(std::string(sql) + ": " + text);
  }
}

std::int64_t RawDatabase::QueryInteger(std::string_view sql) {
  RawStatement statement(db_, sql);
  return statement.Step() ? sqlite3_column_int64(statement.get(), 0) : 0;
}

// Doubles each embedded quote, so a"b becomes "a""b".
std::string Quoted(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace bench
