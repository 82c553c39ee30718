// SQLite text run on a file through a connection of its own, outside the
// engine access layer: what another tool (or process) does to a tag file.
#pragma once

#include <sqlite3.h>

#include <string>

namespace test_support {

// Runs `sql` (one or more statements) on the existing file at `path`, waiting up to
// 10 s for a lock. Each row's columns joined by "|", each row ended by ";";
// empty for a statement without rows; "<error: message>" when it fails.
inline std::string RawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    result = std::string("<error: ") + sqlite3_errmsg(db) + ">";
    sqlite3_close(db);
    return result;
  }
  sqlite3_busy_timeout(db, 10000);
  const char* next = sql.c_str();
  while (*next != '\0') {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, next, -1, &statement, &next) != SQLITE_OK) {
      result = std::string("<error: ") + sqlite3_errmsg(db) + ">";
      break;
    }
    if (statement == nullptr) continue;  // blanks or a comment after the last statement
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        result += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
        result += i + 1 < sqlite3_column_count(statement) ? "|" : ";";
      }
    }
    if (rc != SQLITE_DONE) result = std::string("<error: ") + sqlite3_errmsg(db) + ">";
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) break;
  }
  sqlite3_close(db);
  return result;
}

}  // namespace test_support
