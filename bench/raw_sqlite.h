// Plain SQLite for the floors and the data set generator: a connection and a
// prepared statement, each released with its owner. Failures throw
// std::runtime_error with SQLite's message (the harness stops on them).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

class RawStatement {
 public:
  RawStatement(sqlite3* db, std::string_view sql);
  ~RawStatement();
  RawStatement(const RawStatement&) = delete;
  RawStatement& operator=(const RawStatement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  // True while a row is ready; throws on failure.
  bool Step();
  // Steps to the end, then resets (bindings stay).
  void Run();
  void Reset();
  void Bind(int index, std::int64_t value);
  void Bind(int index, double value);
  void Bind(int index, std::string_view text);  // empty binds NULL, as the record classes write an empty text
  void BindNull(int index);

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class RawDatabase {
 public:
  // Opens an existing file read-write as the engine layer opens its files:
  // without SQLite's connection mutex (one thread uses a connection), with a
  // write-ahead log and synchronous NORMAL, so that a floor pays what the
  // layer pays for its reads and writes and nothing more.
  explicit RawDatabase(const std::string& path);
  ~RawDatabase();
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  sqlite3* get() const { return db_; }
  void Exec(std::string_view sql);
  // The first column of the first row of `sql`, as an integer (0 without a row).
  std::int64_t QueryInteger(std::string_view sql);

 private:
  sqlite3* db_ = nullptr;
};

// `name` as one SQLite identifier in double quotes.
std::string Quoted(std::string_view name);

}  // namespace bench
