/*
 * Builds the database the record-set tests share, plus helpers that seed it, inspect it and walk
 * it. TestDb registers the Structure extra indexes on the engine singleton, then creates Items and
 * the tables and relation of resource "P". Sql and Column run raw SQLite on that same connection.
 * FillItems and FillStructure write rows whose values the tests can predict. StepCounter totals
 * SQLite work while it lives, and Text and the walkers turn rows into strings.
 */
#include "tests/platform/dao/recordset_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/engine.h"

namespace tf::dao::testing {

namespace {

FieldInfo Field(const std::string& name, FieldType type, long size) {
  FieldInfo field;
  field.name = name;
  field.type = type;
  field.size = size;
  return field;
}

TableDefInfo ItemsTable() {
  IndexInfo key;
  key.name = "PrimaryKey";
  key.primary = key.unique = key.required = true;
  key.fields = {{"K", false}};
  return {"Items",
          {Field("K", FieldType::kLong, 4), Field("A", FieldType::kLong, 4), Field("B", FieldType::kText, 20),
           Field("C", FieldType::kDouble, 0), Field("D", FieldType::kByte, 1)},
          {key}};
}

}  // namespace

// dir is declared before path, so dir exists when File is called. The indexes are declared before
// the Structure table is created.
TestDb::TestDb() : path(dir.File("test.ssd")) {
  // The indexes the store declares for its filters.
  Engine::Instance().DeclareExtraIndex({"Structure ", "LevelName", {"Level", "Symbol Name", "ID"}});
  Engine::Instance().DeclareExtraIndex({"Structure ", "Level", {"Level", "ID"}});
  Engine::Instance().DeclareExtraIndex({"Structure ", "Name", {"Symbol Name", "ID"}});
  db = Engine::Instance().DefaultWorkspace().CreateDatabase(path, dbLangGeneral);
  db->CreateTableDef(ItemsTable());
  db->CreateTableDef(StructureTable("P"));
  db->CreateTableDef(BoundsTable("P"));
  db->CreateTableDef(TagListTable("P"));
  db->CreateRelation(CascadeRelation("P"));
}

void TestDb::Sql(const std::string& sql) {
  char* message = nullptr;
  // SQLite allocates message only on error, and sqlite3_free ignores null, so one free covers both
  // outcomes. A failure is recorded but does not stop the test.
  if (sqlite3_exec(db->Handle(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (message ? message : "?");
  }
  sqlite3_free(message);
}

std::vector<std::string> TestDb::Column(const std::string& sql) {
  std::vector<std::string> out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db->Handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db->Handle());
    return out;
  }
  // Any result other than SQLITE_ROW ends the loop, errors included. column_text converts numbers,
  // so an integer 7 reads back as "7".
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    out.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
  }
  sqlite3_finalize(stmt);
  return out;
}

std::unique_ptr<Recordset> TestDb::Open(const std::string& source, int options) {
  return db->OpenRecordset(source, dbOpenDynaset, options);
}

// Runs as one recursive-CTE statement. With count 10, K 5 and 10 get a null A, and K 8 gets A 1, B
// 'b8' and C 4.0. D stays null. A count below 1 still inserts K = 1, because the seed row is
// unconditional.
void FillItems(TestDb& test, int count) {
  test.Sql("INSERT INTO Items (K, A, B, C) WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " +
           std::to_string(count) +
           ") SELECT k, CASE WHEN k % 5 = 0 THEN NULL ELSE k % 7 END, 'b' || k, k / 2.0 FROM n");
}

void FillStructure(TestDb& test, const std::vector<std::string>& blocks, int members) {
  sqlite3* db = test.db->Handle();
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO \"Structure P\" (ID, Level, \"Symbol Name\", \"Data Type\", Offset) "
                               "VALUES (?, ?, ?, ?, ?)",
                               -1, &insert, nullptr),
            SQLITE_OK);
  int id = 0;
  // Rebinds all five values for each row. Data Type is 64 on level 1 and 1 below it, and Offset is
  // ID * 8. SQLITE_TRANSIENT makes SQLite copy the name, which may be a temporary.
  auto row = [&](int level, const std::string& name) {
    ++id;
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_int(insert, 2, level);
    sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, level == 1 ? 64 : 1);
    sqlite3_bind_int(insert, 5, id * 8);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  };
  test.Sql("BEGIN");
  for (const std::string& block : blocks) {
    row(1, block);
    // One block with five members gives IDs 1 block, 2 m0, 3 x, 4 y, 5 to 7 m1 to m3, 8 m4, 9 x,
    // 10 y.
    for (int m = 0; m < members; ++m) {
      row(2, std::string("m").append(std::to_string(m)));
      if (m % 4 == 0) {
        row(3, "x");
        row(3, "y");
      }
    }
  }
  test.Sql("COMMIT");
  sqlite3_finalize(insert);
}

// Zeroes the step counts of statements already prepared on the connection, so steps they ran
// earlier are not counted when they next finish.
StepCounter::StepCounter(sqlite3* db, std::string only) : db_(db), only_(std::move(only)) {
  for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(db_, stmt)) {
    sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
  }
  sqlite3_trace_v2(db_, SQLITE_TRACE_PROFILE, &StepCounter::OnTrace, this);
}

StepCounter::~StepCounter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }

int StepCounter::OnTrace(unsigned, void* self, void* p, void*) {
  auto* counter = static_cast<StepCounter*>(self);
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
  if (!counter->only_.empty() && (sql == nullptr || std::string(sql).find(counter->only_) == std::string::npos)) {
    return 0;
  }
  // Reset flag 1 returns the steps since the last reset and zeroes them, so each run of a reused
  // statement adds its steps once.
  counter->steps_ += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(p), SQLITE_STMTSTATUS_VM_STEP, 1);
  ++counter->statements_;
  return 0;
}

std::string Text(Recordset& rs, const std::string& name) {
  Value value = rs.GetValue(name);
  // Any other kind is printed as a double in %g form: 4.0 gives "4", 1.5 gives "1.5".
  switch (value.GetKind()) {
    case Value::Kind::kNull:
      return "NULL";
    case Value::Kind::kInteger:
      return std::to_string(value.AsInteger());
    case Value::Kind::kText:
      return value.AsText();
    default: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%g", value.AsDouble());
      return buffer;
    }
  }
}

std::vector<std::string> WalkForward(Recordset& rs, const std::string& key) {
  std::vector<std::string> out;
  while (!rs.IsEOF()) {
    out.push_back(Text(rs, key));
    rs.MoveNext();
  }
  return out;
}

std::vector<std::string> WalkBackward(Recordset& rs, const std::string& key) {
  std::vector<std::string> out;
  while (!rs.IsBOF()) {
    out.push_back(Text(rs, key));
    rs.MovePrevious();
  }
  return out;
}

}  // namespace tf::dao::testing
