// Operation scopes: the writes of one operation are committed together when
// the outermost scope ends; a storage failure rolls the operation back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/dao/connection.h"
#include "platform/dao/invariants.h"
#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::Sql;
using testing::TempDir;

class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.ssd");
    db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
    db_->CreateTableDef(testing::ConnectionTable("P"));
    db_->CreateTableDef(testing::LookupTable());
  }
  void Insert(const std::string& name) { Sql(*db_, "INSERT INTO \"Connection P\" VALUES('" + name + "', 'False')"); }
  // What another connection sees.
  std::vector<std::string> Seen() {
    return testing::RawQuery(path_, "SELECT Connection FROM \"Connection P\" ORDER BY 1");
  }
  TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> db_;
};

TEST_F(ScopeTest, WritesOutsideAScopeCommitAtOnce) {
  Insert("a");
  EXPECT_EQ(Seen(), (std::vector<std::string>{"a"}));
  db_->Execute("DELETE FROM [Connection P]", dbFailOnError);
  EXPECT_TRUE(Seen().empty());
}

TEST_F(ScopeTest, NestedScopesCommitOnceWhenTheOutermostEnds) {
  {
    OperationScope outer(db_.get());
    Insert("a");
    {
      OperationScope inner(db_.get());
      Insert("b");
    }
    EXPECT_TRUE(Seen().empty());
    // Reading inside the scope sees the operation's own rows.
    EXPECT_EQ(testing::Column(*db_, "SELECT count(*) FROM \"Connection P\""), (std::vector<std::string>{"2"}));
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ScopeTest, RowsBeforeAnOrdinaryFailureStay) {
  {
    OperationScope scope(db_.get());
    Insert("a");
    EXPECT_EQ(ErrorOf([&] { Insert("A"); }), 3022);  // duplicate without regard to case
    Insert("b");
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ScopeTest, StorageFailureRollsTheOperationBack) {
  Insert("before");
  // Cap the file at its present size: the next pages cannot be had.
  std::string pages = testing::Column(*db_, "PRAGMA page_count")[0];
  Sql(*db_, "PRAGMA max_page_count = " + pages);
  std::string big(3000, 'x');
  {
    OperationScope scope(db_.get());
    Insert("in the operation");
    int number = ErrorOf([&] {
      for (int i = 0; i < 100; ++i) Sql(*db_, "INSERT INTO \"Lookup Table\"(ElementName) VALUES('" + big + "')");
    });
    EXPECT_EQ(number, 3026);
    // The rest of the operation fails with the same error.
    EXPECT_EQ(ErrorOf([&] { Insert("after"); }), 3026);
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"before"}));
  // The next operation starts afresh.
  Sql(*db_, "PRAGMA max_page_count = 1000000");
  {
    OperationScope scope(db_.get());
    Insert("next");
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"before", "next"}));
}

TEST_F(ScopeTest, RunningOutOfMemoryRaisesTheMemoryErrorAndLeavesTheFileUsable) {
  Insert("before");
  std::string big(200000, 'm');
  sqlite3_int64 previous = sqlite3_hard_heap_limit64(-1);
  bool raised = false;
  {
    OperationScope scope(db_.get());
    Insert("in the operation");
    sqlite3_hard_heap_limit64(sqlite3_memory_used() + 100000);
    try {
      Sql(*db_, "INSERT INTO \"Lookup Table\"(ElementName) VALUES('" + big + "')");
    } catch (const std::bad_alloc&) {
      raised = true;
    }
    sqlite3_hard_heap_limit64(previous);
  }
  EXPECT_TRUE(raised);
  Insert("after");
  EXPECT_EQ(testing::RawQuery(path_, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
  // The rows of the operation before the failure stay (an ordinary
  // failure: SQLite undid only the failed statement); the big row is not there.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"after", "before", "in the operation"}));
  EXPECT_EQ(testing::RawQuery(path_, "SELECT count(*) FROM \"Lookup Table\""), (std::vector<std::string>{"0"}));
}

TEST_F(ScopeTest, CloseAndDestructionInsideAScopeCommitFirst) {
  {
    OperationScope scope(db_.get());
    Insert("a");
    db_->Close();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"a"}));
  }
  db_ = Engine::Instance().DefaultWorkspace().OpenDatabase(path_);
  {
    OperationScope scope(db_.get());
    Insert("b");
    db_.reset();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"a", "b"}));
  }
}

TEST_F(ScopeTest, ScopeOnNoDatabaseDoesNothing) {
  OperationScope none(nullptr);
  db_->Close();
  OperationScope closed(db_.get());
}

TEST_F(ScopeTest, TheFirstWriteTakesTheWriteLock) {
  auto connection = Connection::Of(*db_);
  OperationScope scope(db_.get());
  testing::Column(*db_, "SELECT count(*) FROM \"Connection P\"");
  EXPECT_FALSE(connection->InTransaction());
  Insert("a");
  EXPECT_TRUE(connection->InTransaction());
  // Another writer cannot start now (it would wait, then fail 3260).
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
  sqlite3_close(other);
}

// Where the checks are compiled in (the sanitizer build), breaking a rule
// of the layer stops the process at once.
TEST_F(ScopeTest, BrokenRulesStopTheProcessWhereTheyAreChecked) {
  if (!TF_CHECK_INVARIANTS) GTEST_SKIP() << "built without the checks";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto connection = Connection::Of(*db_);
  EXPECT_DEATH(
      {
        Statement reading = connection->Prepare("SELECT * FROM \"Connection P\"");
        Insert("a");
        reading.Step();
        OperationScope scope(db_.get());
      },
      "no statement stays active between calls");
  EXPECT_DEATH(connection->LeaveScope(false), "left only after it was entered");
}

}  // namespace
}  // namespace tf::dao
