// All-or-nothing writes that take the write lock first: kept only when
// committed, waiting for another writer, and reading the database as the
// other writer's commit left it.
#include "tfplatform/dao/write_transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/operation_scope.h"

namespace tf::dao {
namespace {

using namespace std::chrono_literals;
using testing::ErrorOf;
using testing::Sql;
using testing::TempDir;

class WriteTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.ssd");
    db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
    db_->CreateTableDef(testing::ConnectionTable("P"));
  }
  void Insert(const std::string& name) { Sql(*db_, "INSERT INTO \"Connection P\" VALUES('" + name + "', 'False')"); }
  // Reads through a separate raw connection, so it shows only committed rows; sorting by name puts
  // "mine" before "other".
  std::vector<std::string> Seen() {
    return testing::RawQuery(path_, "SELECT Connection FROM \"Connection P\" ORDER BY 1");
  }

  // Another process's writer: a connection of its own that holds the write
  // lock until Release.
  class OtherWriter {
   public:
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until Release. The checks use
    // EXPECT, so a failed open still lets the test go on.
    explicit OtherWriter(const std::string& path) {
      EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void Run(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK); }
    // A second call returns at once because db_ is cleared. The destructor calls it, so the lock
    // is released on every way out of a test.
    void Release() {
      if (db_ == nullptr) return;
      Run("COMMIT");
      sqlite3_close(db_);
      db_ = nullptr;
    }
    ~OtherWriter() { Release(); }

   private:
    sqlite3* db_ = nullptr;
  };

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> db_;
};

TEST_F(WriteTransactionTest, KeepsItsWritesOnlyWhenCommitted) {
  Insert("before");
  {
    WriteTransaction write(*db_, 1s);
    Insert("dropped");
    db_->CreateTableDef(testing::LookupTable());
    // IsIntact being true does not commit anything. Leaving the block without Commit drops both
    // the row and the new table, as the lookup failing 3265 shows.
    EXPECT_TRUE(write.IsIntact());
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"before"}));
  EXPECT_EQ(ErrorOf([&] { db_->TableDef("Lookup Table"); }), 3265);
  {
    WriteTransaction write(*db_, 1s);
    Insert("kept");
    write.Commit();
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"before", "kept"}));
}

TEST_F(WriteTransactionTest, InsideAnOperationItIsUndoneAloneAndCommittedWithTheOperation) {
  {
    OperationScope operation(db_.get());
    Insert("a");
    {
      // This write ends without Commit, so only "b" is undone; "a" and the committed "c" wait for
      // the operation to end.
      WriteTransaction write(*db_, 1s);
      Insert("b");
    }
    {
      WriteTransaction write(*db_, 1s);
      Insert("c");
      write.Commit();
    }
    EXPECT_TRUE(Seen().empty()) << "nothing is visible before the operation ends";
  }
  EXPECT_EQ(Seen(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(WriteTransactionTest, ALockHeldPastTheWaitFails3260AndChangesNothing) {
  OtherWriter other(path_);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { WriteTransaction write(*db_, 200ms); }), 3260);
  // The elapsed time shows the failure came only after the whole 200 ms wait, not at once.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
  other.Release();
  EXPECT_TRUE(Seen().empty());
  // The database is usable afterwards.
  Insert("a");
  EXPECT_EQ(Seen(), (std::vector<std::string>{"a"}));
}

TEST_F(WriteTransactionTest, WaitsForAnotherWriterAndReadsWhatItCommitted) {
  // Read the catalog and the table before the other writer changes both.
  EXPECT_EQ(db_->TableDefCount(), 1);
  EXPECT_TRUE(Seen().empty());
  auto other = std::make_unique<OtherWriter>(path_);
  other->Run("INSERT INTO \"Connection P\" VALUES('other', 'False')");
  other->Run("CREATE TABLE Extra(x)");
  // The lock is released from another thread after 300 ms, well inside the 10 s wait below, so the
  // write has to block and then go on.
  std::thread release([&] {
    std::this_thread::sleep_for(300ms);
    other->Release();
  });
  {
    WriteTransaction write(*db_, 10s);
    // The other writer's table and row are there: nothing cached from
    // before the wait is taken for the database as it stands.
    EXPECT_EQ(db_->TableDefCount(), 2);
    EXPECT_EQ(ErrorOf([&] { db_->CreateTableDef(testing::LookupTable()); }), 0);
    Insert("mine");
    write.Commit();
  }
  release.join();
  EXPECT_EQ(Seen(), (std::vector<std::string>{"mine", "other"}));
}

TEST_F(WriteTransactionTest, AReadOnlyDatabaseRefusesIt) {
  db_.reset();
  auto read_only = Engine::Instance().DefaultWorkspace().OpenDatabase(path_, false, true);
  // A database opened with these arguments refuses the write with 3027 when the write is
  // constructed.
  EXPECT_EQ(ErrorOf([&] { WriteTransaction write(*read_only, 1s); }), 3027);
}

TEST(StandardLockWaitTest, TheEnvironmentSetsItWhenItHoldsAWholeNumberOfMillisecondsUpToAnHour) {
  const struct {
    const char* text;  // null: the variable is not set
    std::chrono::milliseconds wait;
  } cases[] = {
      {nullptr, 10000ms}, {"250", 250ms}, {"0", 0ms},      {"3600000", 3600000ms}, {"3600001", 10000ms},
      {"-5", 10000ms},    {"", 10000ms},  {"2s", 10000ms}, {" 250", 10000ms},      {"99999999999999999999", 10000ms},
  };
  // Only a plain whole number from 0 to 3600000 is taken. Unset, empty, negative, a unit, a
  // leading space, one past the hour or a number too large for any integer all give the 10000 ms
  // default. The variable is unset after the loop so later tests see that default.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "unset" : c.text);
    if (c.text == nullptr) {
      ::unsetenv(kLockWaitVariable);
    } else {
      ::setenv(kLockWaitVariable, c.text, 1);
    }
    EXPECT_EQ(StandardLockWait(), c.wait);
  }
  ::unsetenv(kLockWaitVariable);
}

TEST_F(WriteTransactionTest, AWriteWaitsForAnotherWriterAsLongAsTheEnvironmentSays) {
  Insert("a");
  ::setenv(kLockWaitVariable, "100", 1);
  // Opened after the variable was set, so that plain statements wait that
  // long too.
  std::unique_ptr<Database> db = Engine::Instance().DefaultWorkspace().OpenDatabase(path_);
  OtherWriter other(path_);
  // Both the write and a plain Execute on this connection fail 3260 after the 100 ms taken from
  // the variable. The variable is unset before the other writer releases its lock.
  EXPECT_EQ(ErrorOf([&] { WriteTransaction write(*db, StandardLockWait()); }), 3260);
  EXPECT_EQ(ErrorOf([&] { db->Execute("UPDATE [Connection P] SET [Connection] = 'b'"); }), 3260);
  ::unsetenv(kLockWaitVariable);
  other.Release();
  EXPECT_EQ(Seen(), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace tf::dao
