// Read snapshots: a series of reads sees one state of the database while
// other connections commit, and lets go of it when it ends.
#include "tfplatform/dao/read_snapshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TempDir;

class ReadSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.ssd");
    {
      std::unique_ptr<Database> made = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
      made->CreateTableDef(testing::ConnectionTable("P"));
      made->Close();
    }
    ASSERT_EQ(sqlite3_open(path_.c_str(), &writer_), SQLITE_OK);
    Commit("INSERT INTO \"Connection P\" VALUES('a', 'True'), ('b', 'False')");
    reader_ = Engine::Instance().DefaultWorkspace().OpenDatabase(path_, false, true);
  }
  void TearDown() override {
    reader_.reset();
    sqlite3_close(writer_);
  }

  // A commit of another connection.
  void Commit(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(writer_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer_);
  }

  // The names a walk over the table reads, and the table's count.
  std::vector<std::string> Walk(Recordset& rows) {
    std::vector<std::string> names;
    rows.Requery();
    for (; !rows.IsEOF(); rows.MoveNext()) names.emplace_back(rows.GetText(0));
    names.push_back("count " + std::to_string(rows.RecordCount()));
    return names;
  }

  TempDir dir_;
  std::string path_;
  sqlite3* writer_ = nullptr;
  std::unique_ptr<Database> reader_;
};

TEST_F(ReadSnapshotTest, ReadsSeeTheStateAtItsStartWhileOthersCommit) {
  std::unique_ptr<Recordset> rows = reader_->OpenRecordset("[Connection P]");
  const std::vector<std::string> before = {"a", "b", "count 2"};
  EXPECT_EQ(Walk(*rows), before);
  // Committed after the record set cached its rows and count, before the
  // snapshot: the snapshot must see it.
  Commit("INSERT INTO \"Connection P\" VALUES('c', 'False')");
  const std::vector<std::string> at_start = {"a", "b", "c", "count 3"};
  {
    ReadSnapshot snapshot(*reader_);
    EXPECT_EQ(Walk(*rows), at_start);
    Commit("DELETE FROM \"Connection P\" WHERE Connection = 'a'");
    Commit("INSERT INTO \"Connection P\" VALUES('d', 'False')");
    EXPECT_EQ(Walk(*rows), at_start);
    std::unique_ptr<Recordset> opened_inside =
        reader_->OpenRecordset("SELECT * FROM [Connection P] ORDER BY [Connection] DESC");
    EXPECT_EQ(Walk(*opened_inside), (std::vector<std::string>{"c", "b", "a", "count 3"}));
    {
      // A scope inside only nests: its end does not end the snapshot.
      OperationScope scope(reader_.get());
    }
    EXPECT_EQ(Walk(*rows), at_start);
  }
  EXPECT_EQ(Walk(*rows), (std::vector<std::string>{"b", "c", "d", "count 3"}));
}

TEST_F(ReadSnapshotTest, AWriterCommitsAndCheckpointsBesideIt) {
  ReadSnapshot snapshot(*reader_);
  // The writer is not kept waiting by the reader's transaction; a
  // checkpoint cannot pass the snapshot but does not fail either.
  Commit("INSERT INTO \"Connection P\" VALUES('c', 'False')");
  Commit("PRAGMA wal_checkpoint(PASSIVE)");
  std::unique_ptr<Recordset> rows = reader_->OpenRecordset("[Connection P]");
  EXPECT_EQ(Walk(*rows), (std::vector<std::string>{"a", "b", "count 2"}));
}

TEST_F(ReadSnapshotTest, IsRefusedWhereItCouldNotHoldItsState) {
  std::unique_ptr<Database> writable = Engine::Instance().DefaultWorkspace().OpenDatabase(path_);
  EXPECT_EQ(ErrorOf([&] { ReadSnapshot snapshot(*writable); }), 3000);
  {
    OperationScope scope(reader_.get());
    EXPECT_EQ(ErrorOf([&] { ReadSnapshot snapshot(*reader_); }), 3000);
  }
  reader_->Close();
  EXPECT_EQ(ErrorOf([&] { ReadSnapshot snapshot(*reader_); }), 3000);
}

TEST_F(ReadSnapshotTest, ClosingTheDatabaseInsideEndsItHarmlessly) {
  {
    ReadSnapshot snapshot(*reader_);
    reader_->Close();
  }
  reader_ = Engine::Instance().DefaultWorkspace().OpenDatabase(path_, false, true);
  ReadSnapshot again(*reader_);
  std::unique_ptr<Recordset> rows = reader_->OpenRecordset("[Connection P]");
  EXPECT_EQ(Walk(*rows), (std::vector<std::string>{"a", "b", "count 2"}));
}

}  // namespace
}  // namespace tf::dao
