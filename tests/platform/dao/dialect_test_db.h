// A small in-memory tag file for the dialect tests: the tables of one
// resource "PLC1" (and a Tag List of the resource "O'Neil"), text columns
// with COLLATE NOCASE, dates as REAL automation dates, a few known rows.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dialect.h"

namespace tf::dao::sql::testing {

// 12/24/2005 08:05:00 as an automation date, computed here independently of
// the date routine: 38710 days after 30 December 1899, plus the time of day.
inline constexpr double kStamp = 38710.0 + (8 * 3600.0 + 5 * 60.0 + 0.0) / 86400.0;

// QuoteSqlText's rule, as callers apply it before putting a text inside '...'.
std::string QuoteText(std::string_view text);

// Replaces each "%s", "%i" or "%d" of `format` by the next argument.
std::string Fill(std::string_view format, const std::vector<std::string>& args);

class TestDb {
 public:
  TestDb();
  ~TestDb();
  TestDb(const TestDb&) = delete;
  TestDb& operator=(const TestDb&) = delete;

  sqlite3* Handle() const { return db_; }

  // Plain SQLite text, no parameters; fails the test on error.
  void Exec(const std::string& sql);
  // The first column of every row a plain query gives, as text ("NULL" for null).
  std::vector<std::string> Column(const std::string& sql);
  bool TableExists(const std::string& name);

  // Prepares translated text (which must be exactly one statement), binds
  // its parameters and steps it to the end. Returns the first column of the
  // rows, as Column does. Fails the test when SQLite refuses it.
  std::vector<std::string> Run(const SqlText& text);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tf::dao::sql::testing
