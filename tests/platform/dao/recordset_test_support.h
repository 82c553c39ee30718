// Shared pieces of the record-set tests: a database in a private folder with
// the tables the tests walk, raw SQL on the same connection, and a counter
// of the work SQLite does (virtual-machine steps), which shows whether an
// operation's cost grows with the table without timing anything.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/recordset.h"

namespace tf::dao::testing {

// A new database holding "Items" (K long primary key, A long, B text(20),
// C double, D byte: every column but K may be null) and the tables of the
// resource "P" (Structure, Bounds, Tag List) with their cascade relation, and
// the extra indexes the store declares on Structure tables.
struct TestDb {
  TestDb();
  TempDir dir;
  std::string path;
  std::unique_ptr<Database> db;

  // Runs SQLite SQL on the database's own connection (the record sets see
  // it as a write by another path); fails the test on error.
  void Sql(const std::string& sql);
  // The first column of every row, as text ("NULL" for null).
  std::vector<std::string> Column(const std::string& sql);
  std::unique_ptr<Recordset> Open(const std::string& source, int options = 0);
};

// Items rows K = 1..count, A = K % 7 (null for K % 5 == 0), B = "b<K>", C = K / 2.
void FillItems(TestDb& test, int count);

// A structure tree per block in "Structure P": for each block name, a level-1
// row, then `members` level-2 rows named m0.., each member mI with I % 4 == 0
// followed by two level-3 rows x and y. IDs count from 1 without gaps.
void FillStructure(TestDb& test, const std::vector<std::string>& blocks, int members);

// Sums the virtual-machine steps of every statement that finishes on the
// connection while the counter lives; with `only`, of the statements whose
// SQL holds that text.
class StepCounter {
 public:
  explicit StepCounter(sqlite3* db, std::string only = {});
  ~StepCounter();
  std::int64_t Steps() const { return steps_; }
  int Statements() const { return statements_; }

 private:
  static int OnTrace(unsigned type, void* self, void* p, void* x);
  sqlite3* db_;
  std::string only_;
  std::int64_t steps_ = 0;
  int statements_ = 0;
};

// The value of field `name` of the current row as text ("NULL" for null).
std::string Text(Recordset& rs, const std::string& name);
// The K (or ID) values of every row from the current one to the end, moving
// forward (or backward); leaves the set at EOF (BOF).
std::vector<std::string> WalkForward(Recordset& rs, const std::string& key);
std::vector<std::string> WalkBackward(Recordset& rs, const std::string& key);

}  // namespace tf::dao::testing
