// Row counts and the change counter: right after any write by any path.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/dao/connection.h"
#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"

namespace tf::dao {
namespace {

using testing::Sql;
using testing::TempDir;

class CountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.ssd");
    db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
    testing::MakeResource(*db_, "P", 70);
    connection_ = Connection::Of(*db_);
  }
  std::int64_t Count(const char* table) { return connection_->RowCount(*connection_->Table(table)); }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> db_;
  std::shared_ptr<Connection> connection_;
};

TEST_F(CountsTest, CountsFollowEveryPath) {
  EXPECT_TRUE(connection_->Table("Structure P")->counted);
  EXPECT_EQ(Count("Structure P"), 70);
  EXPECT_EQ(Count("Bounds P"), 20);
  // An executed DELETE, with its cascade.
  db_->Execute("DELETE FROM [Structure P] WHERE ID <= 14", dbFailOnError);
  EXPECT_EQ(Count("Structure P"), 56);
  EXPECT_EQ(Count("Bounds P"), 16);
  // Inside an operation, before it commits.
  {
    OperationScope scope(db_.get());
    Sql(*db_, "INSERT INTO \"Structure P\"(ID, Level) VALUES(1, 1)");
    EXPECT_EQ(Count("Structure P"), 57);
  }
  // Another connection (another process alike): a plain SQLite tool.
  testing::RawQuery(path_, "DELETE FROM \"Structure P\" WHERE ID > 60");
  EXPECT_EQ(Count("Structure P"), 47);
  EXPECT_EQ(Count("Bounds P"), 12);
  // REPLACE deletes the row it replaces; the count stays right.
  Sql(*db_, "INSERT OR REPLACE INTO \"Structure P\"(ID, Level) VALUES(1, 2)");
  EXPECT_EQ(Count("Structure P"), 47);
}

// A table made inside an operation is counted from the operation's commit,
// or from its first count before that; either way every count is right.
TEST_F(CountsTest, ATableMadeInAnOperationIsCountedFromItsCommitOrFirstCount) {
  auto fill = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      Sql(*db_, "INSERT INTO \"Lookup Table\"(ElementName) VALUES('e" + std::to_string(i) + "')");
    }
  };
  {
    OperationScope scope(db_.get());
    db_->CreateTableDef(testing::LookupTable());
    fill(0, 40);
    EXPECT_FALSE(connection_->Table("Lookup Table")->counted);
    EXPECT_EQ(Count("Lookup Table"), 40);
    EXPECT_TRUE(connection_->Table("Lookup Table")->counted);
    fill(40, 45);
    EXPECT_EQ(Count("Lookup Table"), 45);
  }
  db_->DeleteTableDef("Lookup Table");
  {
    OperationScope scope(db_.get());
    // Made, dropped and made again: counted once, as the last one stands.
    db_->CreateTableDef(testing::LookupTable());
    fill(0, 10);
    db_->DeleteTableDef("Lookup Table");
    db_->CreateTableDef(testing::LookupTable());
    fill(0, 30);
    db_->CreateTableDef(testing::TagListTable("Q"));
    db_->DeleteTableDef("Tag List Q");
  }
  EXPECT_TRUE(connection_->Table("Lookup Table")->counted);
  EXPECT_EQ(Count("Lookup Table"), 30);
  EXPECT_EQ(connection_->FindTable("Tag List Q"), nullptr);
  // The triggers count what any path writes after the commit.
  testing::RawQuery(path_, "DELETE FROM \"Lookup Table\" WHERE ElementName < 'e2'");
  fill(100, 103);
  EXPECT_EQ(Count("Lookup Table"), 30 - 12 + 3);  // e0, e1, e10..e19 gone
}

int CountScans(unsigned, void* scans, void*, void* sql) {
  if (std::string(static_cast<const char*>(sql)).find("count(*)") != std::string::npos) ++*static_cast<int*>(scans);
  return 0;
}

// A record set opened on a new table before its counting started counts in
// constant time once it has: from the counts, not with COUNT(*).
TEST_F(CountsTest, ARecordSetOpenedBeforeTheCountingCountsFromTheCounts) {
  std::unique_ptr<Recordset> rows;
  {
    OperationScope scope(db_.get());
    db_->CreateTableDef(testing::LookupTable());
    rows = db_->OpenRecordset("[Lookup Table]");
    Sql(*db_, "INSERT INTO \"Lookup Table\"(ElementName) VALUES('a'), ('b')");
  }
  int scans = 0;
  sqlite3_trace_v2(connection_->Handle(), SQLITE_TRACE_STMT, CountScans, &scans);
  Sql(*db_, "INSERT INTO \"Lookup Table\"(ElementName) VALUES('c')");
  EXPECT_EQ(rows->RecordCount(), 3);
  EXPECT_EQ(rows->RecordCount(), 3);
  sqlite3_trace_v2(connection_->Handle(), 0, nullptr, nullptr);
  EXPECT_EQ(scans, 0);
}

TEST_F(CountsTest, ChangeCounterMovesWithOwnAndOtherWrites) {
  std::uint64_t before = connection_->ChangeCounter();
  EXPECT_EQ(connection_->ChangeCounter(), before);
  db_->Execute("UPDATE [Structure P] SET Updated = 1 WHERE ID = 3", dbFailOnError);
  std::uint64_t after_own = connection_->ChangeCounter();
  EXPECT_NE(after_own, before);
  testing::RawQuery(path_, "UPDATE \"Structure P\" SET Updated = 0 WHERE ID = 3");
  std::uint64_t after_other = connection_->ChangeCounter();
  EXPECT_NE(after_other, after_own);
  db_->CreateTableDef(testing::LookupTable());  // schema only
  EXPECT_NE(connection_->ChangeCounter(), after_other);
}

TEST_F(CountsTest, ACounterReadInsideAWriteMovesOnlyWhenSomethingChangedSinceTheLastWrite) {
  EXPECT_FALSE(db_->BeginWrite(std::chrono::milliseconds(0))) << "outside an operation each write commits alone";
  // The counter as one operation leaves it and the next one finds it, with
  // `between` done after the first operation's commit.
  const auto across = [&](const std::function<void()>& between) {
    std::uint64_t left = 0;
    {
      OperationScope scope(db_.get());
      EXPECT_TRUE(db_->BeginWrite(std::chrono::milliseconds(0)));
      db_->Execute("UPDATE [Structure P] SET Updated = 1 WHERE ID = 3", dbFailOnError);
      left = db_->ChangeCounter();
      scope.Commit();
    }
    between();
    OperationScope scope(db_.get());
    EXPECT_TRUE(db_->BeginWrite(std::chrono::milliseconds(0)));
    const std::uint64_t found = db_->ChangeCounter();
    scope.Commit();
    return found != left;
  };
  EXPECT_FALSE(across([] {}));
  EXPECT_TRUE(across([&] { testing::RawQuery(path_, "UPDATE \"Structure P\" SET Updated = 5 WHERE ID = 4"); }));
  EXPECT_TRUE(across([&] { db_->Execute("DELETE FROM [Bounds P] WHERE ID = 7", dbFailOnError); }));
}

TEST_F(CountsTest, CatalogFollowsSchemaChangesOfOtherConnections) {
  EXPECT_FALSE(connection_->FindTable("Lookup Table"));
  auto workspace = Engine::Instance().OpenWorkspace();
  auto other = workspace->OpenDatabase(path_);
  other->CreateTableDef(testing::LookupTable());
  ASSERT_TRUE(connection_->FindTable("lookup table"));
  EXPECT_EQ(connection_->FindTable("lookup table")->name, "Lookup Table");
  EXPECT_EQ(db_->TableDefCount(), 6);
}

TEST_F(CountsTest, NoStatementStaysActiveBetweenCalls) {
  db_->Execute("DELETE FROM [Structure P] WHERE ID = 7", dbFailOnError);
  db_->TableDef("Structure P");
  Count("Structure P");
  connection_->ChangeCounter();
  for (sqlite3_stmt* st = sqlite3_next_stmt(db_->Handle(), nullptr); st != nullptr;
       st = sqlite3_next_stmt(db_->Handle(), st)) {
    EXPECT_FALSE(sqlite3_stmt_busy(st)) << sqlite3_sql(st);
  }
  // So another connection can checkpoint and this one can drop tables.
  db_->DeleteTableDef("Bounds P");
}

TEST_F(CountsTest, ReadOnlyFileWithoutCountsCountsRows) {
  db_.reset();
  connection_.reset();
  testing::RawQuery(path_, "DROP TRIGGER \"__tf_count_ins:Structure P\"");
  testing::RawQuery(path_, "INSERT INTO \"Structure P\"(ID, Level) VALUES(1000, 1)");
  {
    auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(path_, false, true);
    auto connection = Connection::Of(*db);
    EXPECT_FALSE(connection->Table("Structure P")->counted);
    EXPECT_EQ(connection->RowCount(*connection->Table("Structure P")), 71);
  }
  // Preparing a writable open for writing restores the trigger and recounts.
  auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(path_);
  db->PrepareForWriting();
  auto connection = Connection::Of(*db);
  EXPECT_TRUE(connection->Table("Structure P")->counted);
  EXPECT_EQ(connection->RowCount(*connection->Table("Structure P")), 71);
}

}  // namespace
}  // namespace tf::dao
