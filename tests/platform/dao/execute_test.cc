// Execute: every UPDATE and DELETE text the system runs, checked against the
// rows; the ordered UPDATE over a stored query or one given with the
// statement; stored queries.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tf::dao {
namespace {

using testing::Column;
using testing::ErrorOf;
using testing::Sql;
using testing::TempDir;

// 12/24/2005 08:05:00 as an automation date.
constexpr double kStamp = 38710.0 + (8 * 3600.0 + 5 * 60.0) / 86400.0;

std::string Real(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

class ExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override { db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(dir_.File("t.ssd")); }

  // The system's shift: every row from `from` upward moves up by one.
  void Shift(const std::string& resource, int from) {
    db_->CreateQueryDef("SortDescend", "SELECT * FROM [Structure " + resource + "] ORDER BY ID DESC;");
    db_->Execute(
        "UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=" + std::to_string(from) + "));",
        dbFailOnError);
    db_->DeleteQueryDef("SortDescend");
  }

  void ExpectShifted(int rows, int from) {
    // IDs 1..from-1 and from+1..rows+1, each once; names moved with them.
    std::vector<std::string> ids = Column(*db_, "SELECT ID FROM \"Structure P\" ORDER BY ID");
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      int id = i + 1 < from ? i + 1 : i + 2;
      ASSERT_EQ(ids[i], std::to_string(id));
    }
    EXPECT_EQ(
        Column(*db_,
               "SELECT count(*) FROM \"Structure P\" WHERE \"Symbol Name\" <> 'm' || "
               "CASE WHEN ID > " +
                   std::to_string(from) + " THEN ID - 1 WHEN ID = " + std::to_string(from) + " THEN -1 ELSE ID END"),
        (std::vector<std::string>{"0"}));
    // Every bounds row sits on the row that owned it: its High Bound was
    // the owner's old ID modulo 100.
    EXPECT_EQ(Column(*db_,
                     "SELECT count(*) FROM \"Bounds P\" AS b JOIN \"Structure P\" AS s ON s.ID = b.ID "
                     "WHERE b.\"High Bound\" = CAST(substr(s.\"Symbol Name\", 2) AS INTEGER) % 100"),
              Column(*db_, "SELECT count(*) FROM \"Bounds P\""));
    EXPECT_EQ(Column(*db_, "SELECT count(*) FROM \"Bounds P\""),
              (std::vector<std::string>{std::to_string(2 * (rows / 7))}));
  }

  TempDir dir_;
  std::unique_ptr<Database> db_;
};

int CountUpdates(unsigned, void* context, void*, void* text) {
  std::string sql = static_cast<const char*>(text);
  if (sql.rfind("UPDATE", 0) == 0) ++*static_cast<int*>(context);
  return 0;
}

TEST_F(ExecuteTest, ShiftOverAStoredQueryKeepsIdsUniqueAndMovesTheBounds) {
  testing::MakeResource(*db_, "P", 1000);
  std::vector<std::string> triggers =
      Column(*db_, "SELECT name || sql FROM sqlite_schema WHERE type = 'trigger' ORDER BY name");
  // The shift is set-based: two UPDATE statements on the table and two on
  // the foreign table of its relation, not one per row.
  int updates = 0;
  sqlite3_trace_v2(db_->Handle(), SQLITE_TRACE_STMT, CountUpdates, &updates);
  Shift("P", 500);
  sqlite3_trace_v2(db_->Handle(), 0, nullptr, nullptr);
  EXPECT_EQ(updates, 4);
  // The relation's triggers are back as they were.
  EXPECT_EQ(Column(*db_, "SELECT name || sql FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"), triggers);
  EXPECT_EQ(db_->RecordsAffected(), 501);
  ExpectShifted(1000, 500);
  EXPECT_EQ(ErrorOf([&] { db_->QueryDefSql("SortDescend"); }), 3265);
}

TEST_F(ExecuteTest, ShiftOverAGivenQueryStoresNothingAndPassesAStaleStoredOne) {
  testing::MakeResource(*db_, "P", 300);
  // Left behind by an older writer: its ascending order would meet a
  // duplicate at the first row.
  const std::string stale = "SELECT * FROM [Structure P] ORDER BY ID ASC;";
  db_->CreateQueryDef("SortDescend", stale);
  int updates = 0;
  sqlite3_trace_v2(db_->Handle(), SQLITE_TRACE_STMT, CountUpdates, &updates);
  db_->ExecuteOverQuery("UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=120));",
                        "SortDescend", "SELECT * FROM [Structure P] ORDER BY ID DESC;", dbFailOnError);
  sqlite3_trace_v2(db_->Handle(), 0, nullptr, nullptr);
  // Set-based as over a stored query.
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(db_->RecordsAffected(), 181);
  ExpectShifted(300, 120);
  EXPECT_EQ(db_->QueryDefSql("SortDescend"), stale);

  // Without any stored query nothing is stored either.
  db_->DeleteQueryDef("SortDescend");
  db_->ExecuteOverQuery("UPDATE Order1 SET Order1.ID = [ID]+1 WHERE (((Order1.ID)>=301));", "Order1",
                        "SELECT * FROM [Structure P] ORDER BY ID DESC;", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  EXPECT_EQ(ErrorOf([&] { db_->QueryDefSql("Order1"); }), 3265);
  EXPECT_EQ(Column(*db_, "SELECT count(*) FROM __tf_queries"), (std::vector<std::string>{"0"}));
}

TEST_F(ExecuteTest, AGivenQueryStandsOnlyForItsNameAndMustBeASelect) {
  testing::MakeResource(*db_, "X", 5);
  // Another source than the query's name is taken as Execute takes it.
  db_->ExecuteOverQuery("UPDATE [Structure X] SET Updated = 7 WHERE [Level] = 1", "Q", "SELECT * FROM Nowhere",
                        dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  // The given query's filter narrows the statement.
  db_->ExecuteOverQuery("DELETE FROM Q", "q", "SELECT * FROM [Structure X] WHERE [ID] > 3", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 2);
  struct Case {
    const char* query;
    int number;
  };
  const Case cases[] = {
      {"DELETE FROM [Structure X]", 3075},
      {"SELECT * FROM Nowhere ORDER BY ID DESC", 3078},
      {"SELECT * FROM [Structure X] ORDER BY Nope DESC", 3061},
      {"SELECT * FROM [Structure X] WHERE", 3075},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ErrorOf([&] { db_->ExecuteOverQuery("UPDATE Q SET Q.ID = [ID]+1", "Q", c.query, dbFailOnError); }),
              c.number);
  }
  EXPECT_EQ(Column(*db_, "SELECT group_concat(ID) FROM \"Structure X\""), (std::vector<std::string>{"1,2,3"}));
}

TEST_F(ExecuteTest, ShiftRowByRowWhenNegativeKeysAreTaken) {
  testing::MakeResource(*db_, "P", 100);
  // A row with a key of 0 or below rules the negative-key way out; the
  // shift then goes row by row in the query's order, with the same result.
  Sql(*db_, "INSERT INTO \"Structure P\"(ID, Level, \"Symbol Name\") VALUES(-5, 1, 'm-1')");
  Shift("P", 40);
  EXPECT_EQ(db_->RecordsAffected(), 61);
  Sql(*db_, "DELETE FROM \"Structure P\" WHERE ID = -5");
  ExpectShifted(100, 40);
}

TEST_F(ExecuteTest, ShiftOverARelationWithoutCascadeFailsAndChangesNothing) {
  testing::MakeResource(*db_, "P", 30);
  db_->DeleteRelation("P UpdateDeleteCascade1");
  RelationInfo restrict = testing::CascadeRelation("P");
  restrict.attributes = 0;
  db_->CreateRelation(restrict);
  EXPECT_EQ(ErrorOf([&] { Shift("P", 10); }), 3200);
  db_->DeleteQueryDef("SortDescend");
  EXPECT_EQ(Column(*db_, "SELECT max(ID) FROM \"Structure P\""), (std::vector<std::string>{"30"}));
  // Above the last row with bounds, the shift goes through.
  Shift("P", 29);
  EXPECT_EQ(Column(*db_, "SELECT max(ID) FROM \"Structure P\""), (std::vector<std::string>{"31"}));
}

TEST_F(ExecuteTest, ShiftOfEveryRowAndOfNone) {
  testing::MakeResource(*db_, "P", 50);
  Shift("P", 1);
  EXPECT_EQ(db_->RecordsAffected(), 50);
  ExpectShifted(50, 1);
  Shift("P", 1000);
  EXPECT_EQ(db_->RecordsAffected(), 0);
}

TEST_F(ExecuteTest, AscendingOrderMeetsTheDuplicateAndChangesNothing) {
  testing::MakeResource(*db_, "P", 20);
  db_->CreateQueryDef("SortAscend", "SELECT * FROM [Structure P] ORDER BY ID ASC;");
  EXPECT_EQ(ErrorOf([&] { db_->Execute("UPDATE SortAscend SET SortAscend.ID = [ID]+1 WHERE ID >= 5", dbFailOnError); }),
            3022);
  EXPECT_EQ(Column(*db_, "SELECT max(ID) FROM \"Structure P\""), (std::vector<std::string>{"20"}));
}

TEST_F(ExecuteTest, UpdateCycleTexts) {
  testing::MakeResource(*db_, "X", 40);
  Sql(*db_,
      "INSERT INTO \"Tag List X\"(\"Symbol Name\", Source, \"Time Stamp\", Updated) VALUES "
      "('Motor', 1, " +
          Real(kStamp) +
          ", 1), ('Pump', 1, 38000.5, 0), ('Valve', 2, 38000.5, 0), "
          "('Fan', 3, NULL, 1), ('Old', 1, NULL, 0)");
  db_->Execute("UPDATE [Structure X] SET Updated=0;", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 40);
  EXPECT_EQ(Column(*db_, "SELECT count(*) FROM \"Structure X\" WHERE Updated <> 0"), (std::vector<std::string>{"0"}));

  db_->Execute("DELETE FROM [Tag List X] WHERE Updated=0;", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 3);
  EXPECT_EQ(Column(*db_, "SELECT \"Symbol Name\" FROM \"Tag List X\" ORDER BY 1"),
            (std::vector<std::string>{"Fan", "Motor"}));

  Sql(*db_,
      "INSERT INTO \"Tag List X\"(\"Symbol Name\", Source, \"Time Stamp\") VALUES "
      "('A', 1, 38000.25), ('B', 1, NULL), ('C', 2, 38000.25), ('D', 1, " +
          Real(kStamp) + ")");
  db_->Execute("DELETE FROM [Tag List X] WHERE [Source] = 1 AND [Time Stamp] <> #12/24/2005 08:05:00#", dbFailOnError);
  // A null stamp is not "unequal" to the instant: such rows stay, as they did.
  EXPECT_EQ(Column(*db_, "SELECT \"Symbol Name\" FROM \"Tag List X\" ORDER BY 1"),
            (std::vector<std::string>{"B", "C", "D", "Fan", "Motor"}));
}

TEST_F(ExecuteTest, TextsCompareWithoutRegardToCase) {
  testing::MakeResource(*db_, "X", 0);
  Sql(*db_,
      "INSERT INTO \"Tag List X\"(\"Symbol Name\", \"Block Type\", Updated) VALUES "
      "('Motor', 'FB1', 0), ('O''Neil|x', NULL, 0), ('Pump', 'fb1', 0)");
  db_->Execute("UPDATE [Tag List X] SET Updated = 1 WHERE [Symbol Name] = 'MOTOR'", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  db_->Execute("UPDATE [Tag List X] SET Updated = 2 WHERE [Symbol Name] = 'o''neil' + CHR(124) + 'X'", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  db_->Execute("DELETE FROM [Tag List X] WHERE [Block Type] = 'FB1' AND Updated = 0", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  EXPECT_EQ(Column(*db_, "SELECT \"Symbol Name\" || ':' || Updated FROM \"Tag List X\" ORDER BY 1"),
            (std::vector<std::string>{"Motor:1", "O'Neil|x:2"}));
}

TEST_F(ExecuteTest, FailOnErrorChangesNothingWhenARowFailsAndWithoutItSkipsTheRow) {
  testing::MakeResource(*db_, "X", 0);
  Sql(*db_, "INSERT INTO \"Tag List X\"(\"Symbol Name\", Updated) VALUES ('a', 0), ('b', 0), ('c', 0)");
  // 'b' + 'x' would be "bx" unless a row with that name exists.
  Sql(*db_, "INSERT INTO \"Tag List X\"(\"Symbol Name\", Updated) VALUES ('bx', 9)");
  EXPECT_EQ(ErrorOf([&] {
              db_->Execute("UPDATE [Tag List X] SET [Symbol Name] = [Symbol Name] + 'x' WHERE Updated = 0",
                           dbFailOnError);
            }),
            3022);
  EXPECT_EQ(Column(*db_, "SELECT \"Symbol Name\" FROM \"Tag List X\" ORDER BY 1"),
            (std::vector<std::string>{"a", "b", "bx", "c"}));
  db_->Execute("UPDATE [Tag List X] SET [Symbol Name] = [Symbol Name] + 'x' WHERE Updated = 0");
  EXPECT_EQ(db_->RecordsAffected(), 2);
  EXPECT_EQ(Column(*db_, "SELECT \"Symbol Name\" FROM \"Tag List X\" ORDER BY 1"),
            (std::vector<std::string>{"ax", "b", "bx", "cx"}));
}

TEST_F(ExecuteTest, RefusedStatementsRaiseCodedErrors) {
  testing::MakeResource(*db_, "X", 3);
  struct Case {
    const char* sql;
    int number;
  };
  const Case cases[] = {
      {"SELECT * FROM [Tag List X]", 3000},
      {"UPDATE [Tag List Y] SET Updated = 0", 3078},
      {"DELETE FROM Nowhere", 3078},
      {"UPDATE [Tag List X] SET Nope = 0", 3061},
      {"DELETE FROM [Tag List X] WHERE [No Such Column] = 1", 3061},
      {"UPDATE [Tag List X] SET Updated = 0 WHERE Updated LIKE 1", 3075},
      {"DROP TABLE [Tag List X]", 3075},
      {"UPDATE [Tag List X] SET Updated = 0; DROP TABLE [Tag List X]", 3075},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(ErrorOf([&] { db_->Execute(c.sql, dbFailOnError); }), c.number);
  }
  EXPECT_EQ(db_->TableDefCount(), 5);
}

TEST_F(ExecuteTest, StoredQueries) {
  testing::MakeResource(*db_, "X", 3);
  db_->CreateQueryDef("SortDescend", "SELECT * FROM [Structure X] ORDER BY ID DESC;");
  EXPECT_EQ(db_->QueryDefSql("sortdescend"), "SELECT * FROM [Structure X] ORDER BY ID DESC;");
  EXPECT_EQ(ErrorOf([&] { db_->CreateQueryDef("SortDescend", "SELECT * FROM [Structure X]"); }), 3012);
  EXPECT_EQ(ErrorOf([&] { db_->CreateQueryDef("Structure X", "SELECT * FROM [Structure X]"); }), 3012);
  EXPECT_EQ(ErrorOf([&] { db_->CreateQueryDef("Bad", "SELECT * FROM [Structure X] WHERE"); }), 3075);
  // A query over a table and its filter narrow an UPDATE or DELETE over it.
  db_->CreateQueryDef("Firsts", "SELECT * FROM [Structure X] WHERE [Level] = 1");
  db_->Execute("DELETE FROM Firsts", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  db_->DeleteQueryDef("SORTDESCEND");
  EXPECT_EQ(ErrorOf([&] { db_->DeleteQueryDef("SortDescend"); }), 3265);
  EXPECT_EQ(db_->TableDefCount(), 5);
}

}  // namespace
}  // namespace tf::dao
