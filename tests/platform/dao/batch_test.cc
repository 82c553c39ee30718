// Batches: many operations as one transaction, invisible to other
// connections until the commit, rolled back whole by Abandon, by a close, or
// by a failed Begin, and every cache of the connection told of a rollback.
#include "tfplatform/dao/batch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"

namespace tf::dao {
namespace {

using namespace std::chrono_literals;
using testing::ErrorOf;
using testing::RawQuery;
using testing::Sql;
using testing::TempDir;

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.ssd");
    db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
    db_->CreateTableDef(testing::ConnectionTable("P"));
    Insert("before");
  }
  void Insert(const std::string& name) { Sql(*db_, "INSERT INTO \"Connection P\" VALUES('" + name + "', 'False')"); }
  // What another connection sees: the tables, then the rows.
  std::vector<std::string> Seen() const {
    std::vector<std::string> seen = RawQuery(path_, "SELECT name FROM sqlite_schema ORDER BY name");
    for (const std::string& row : RawQuery(path_, "SELECT Connection FROM \"Connection P\" ORDER BY 1")) {
      seen.push_back("row " + row);
    }
    return seen;
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> db_;
};

TEST_F(BatchTest, OperationsInsideLandTogetherAtTheCommitOnly) {
  const std::vector<std::string> before = Seen();
  Batch batch;
  batch.Begin(*db_);
  EXPECT_TRUE(batch.IsOpen());
  Insert("a");
  {
    // An operation's own end commits nothing inside a batch.
    OperationScope operation(db_.get());
    Insert("b");
    db_->CreateTableDef(testing::TagListTable("Q"));
    operation.Commit();
  }
  db_->Execute("UPDATE [Connection P] SET [Default Connection] = 'True' WHERE Connection = 'before'", dbFailOnError);
  EXPECT_EQ(Seen(), before);
  batch.Commit();
  EXPECT_FALSE(batch.IsOpen());
  const std::vector<std::string> after = Seen();
  EXPECT_NE(std::find(after.begin(), after.end(), "Tag List Q"), after.end());
  EXPECT_EQ(RawQuery(path_, "SELECT Connection || '=' || \"Default Connection\" FROM \"Connection P\" ORDER BY 1"),
            (std::vector<std::string>{"a=False", "b=False", "before=True"}));
}

// Every way a batch ends without its commit leaves the file as it was.
struct EndCase {
  const char* name;
  std::function<void(std::optional<Batch>&, std::unique_ptr<Database>&)> end;
};

// The page cache the connection keeps, in SQLite's terms (negative: KiB).
long PageCache(Database& db) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db.Handle(), "PRAGMA cache_size", -1, &statement, nullptr);
  sqlite3_step(statement);
  const long size = static_cast<long>(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return size;
}

// A batch writes with a small cache, so that its memory does not grow with
// the pages it writes, and gives the usual one back however it ends.
TEST_F(BatchTest, ABatchWritesWithASmallPageCacheAndGivesTheUsualOneBack) {
  const long usual = PageCache(*db_);
  EXPECT_EQ(usual, -65536);
  for (const bool commit : {true, false}) {
    Batch batch;
    batch.Begin(*db_);
    EXPECT_EQ(PageCache(*db_), -2048);
    Insert(commit ? "kept" : "dropped");
    if (commit) {
      batch.Commit();
    } else {
      batch.Abandon();
    }
    EXPECT_EQ(PageCache(*db_), usual) << commit;
  }
}

TEST_F(BatchTest, EndingWithoutCommitKeepsNothing) {
  const EndCase cases[] = {
      {"Abandon", [](std::optional<Batch>& batch, std::unique_ptr<Database>&) { batch->Abandon(); }},
      {"the batch destroyed", [](std::optional<Batch>& batch, std::unique_ptr<Database>&) { batch.reset(); }},
      {"the database closed", [](std::optional<Batch>&, std::unique_ptr<Database>& db) { db->Close(); }},
      {"the database destroyed", [](std::optional<Batch>&, std::unique_ptr<Database>& db) { db.reset(); }},
  };
  const std::vector<std::string> before = Seen();
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!db_ || !db_->IsOpen()) db_ = Engine::Instance().DefaultWorkspace().OpenDatabase(path_);
    std::optional<Batch> batch;
    batch.emplace().Begin(*db_);
    Insert("a");
    db_->CreateTableDef(testing::TagListTable("Q"));
    db_->Execute("DELETE FROM [Connection P] WHERE Connection = 'before'", dbFailOnError);
    // An ordinary failure inside keeps the batch open.
    EXPECT_EQ(ErrorOf([&] { Insert("a"); }), 3022);
    EXPECT_TRUE(batch->IsOpen());
    Insert("b");
    c.end(batch, db_);
    EXPECT_FALSE(batch.has_value() && batch->IsOpen());
    EXPECT_EQ(Seen(), before);
    if (db_ && db_->IsOpen()) {
      // The connection answers from the file as it now stands.
      EXPECT_EQ(ErrorOf([&] { db_->TableDef("Tag List Q"); }), 3265);
      std::unique_ptr<Recordset> rows = db_->OpenRecordset("[Connection P]");
      EXPECT_EQ(rows->RecordCount(), 1);
      // And writes on its own again.
      Insert("c");
      Sql(*db_, "DELETE FROM \"Connection P\" WHERE Connection = 'c'");
      EXPECT_EQ(Seen(), before);
    }
  }
}

TEST_F(BatchTest, RecordSetOnARowOfTheAbandonedBatchFindsItGone) {
  std::unique_ptr<Recordset> rows = db_->OpenRecordset("[Connection P]");
  Batch batch;
  batch.Begin(*db_);
  rows->AddNew();
  rows->SetValue("Connection", Value::Text("new"));
  rows->Update();
  ASSERT_TRUE(rows->FindFirst("Connection = 'new'"));
  EXPECT_EQ(rows->RecordCount(), 2);
  batch.Abandon();
  EXPECT_EQ(ErrorOf([&] { rows->GetValue("Connection"); }), 3167);
  EXPECT_EQ(rows->RecordCount(), 1);
  EXPECT_FALSE(rows->FindFirst("Connection = 'new'"));
}

// Another process's writer: a connection of its own that holds the write lock.
class OtherWriter {
 public:
  explicit OtherWriter(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~OtherWriter() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

struct RefusalCase {
  const char* name;
  // Raises the error the case is about.
  std::function<void(Batch&, Database&, const std::string& path)> act;
  int error;
  bool batch_stays_open;
};

TEST_F(BatchTest, RefusalsLeaveNothingOpen) {
  const RefusalCase cases[] = {
      {"Begin twice",
       [](Batch& batch, Database& db, const std::string&) {
         batch.Begin(db);
         batch.Begin(db);
       },
       3000, true},
      {"a second batch on the same connection",
       [](Batch& batch, Database& db, const std::string&) {
         batch.Begin(db);
         Batch other;
         other.Begin(db);
       },
       3000, true},
      {"Begin inside an operation",
       [](Batch& batch, Database& db, const std::string&) {
         OperationScope operation(&db);
         batch.Begin(db);
       },
       3000, false},
      {"Commit inside an operation",
       [](Batch& batch, Database& db, const std::string&) {
         batch.Begin(db);
         OperationScope operation(&db);
         batch.Commit();
       },
       3000, true},
      {"Commit without Begin", [](Batch& batch, Database&, const std::string&) { batch.Commit(); }, 3000, false},
      {"Begin while another connection holds the write lock",
       [](Batch& batch, Database& db, const std::string& path) {
         OtherWriter other(path);
         batch.Begin(db, 50ms);
       },
       3260, false},
      {"Begin on a read-only database",
       [](Batch& batch, Database&, const std::string& path) {
         std::unique_ptr<Database> read_only = Engine::Instance().DefaultWorkspace().OpenDatabase(path, false, true);
         batch.Begin(*read_only);
       },
       3027, false},
  };
  const std::vector<std::string> before = Seen();
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Batch batch;
    EXPECT_EQ(ErrorOf([&] { c.act(batch, *db_, path_); }), c.error);
    EXPECT_EQ(batch.IsOpen(), c.batch_stays_open);
    batch.Abandon();
    // No scope is left open: a write commits on its own.
    Insert("x");
    EXPECT_EQ(RawQuery(path_, "SELECT count(*) FROM \"Connection P\""), (std::vector<std::string>{"2"}));
    Sql(*db_, "DELETE FROM \"Connection P\" WHERE Connection = 'x'");
    EXPECT_EQ(Seen(), before);
  }
}

TEST_F(BatchTest, CompactionInsideABatchIsRefusedAndCommitsNothing) {
  const std::vector<std::string> before = Seen();
  Batch batch;
  batch.Begin(*db_);
  Insert("a");
  const std::string copy = dir_.File("copy.ssd");
  EXPECT_EQ(ErrorOf([&] { Engine::Instance().CompactDatabase(path_, copy); }), 3000);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(Seen(), before);
  EXPECT_TRUE(batch.IsOpen());
  batch.Commit();
  EXPECT_EQ(RawQuery(path_, "SELECT count(*) FROM \"Connection P\""), (std::vector<std::string>{"2"}));
}

}  // namespace
}  // namespace tf::dao
