// Databases at paths longer than SQLite's own file layer takes (512 bytes),
// up to what Linux allows.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dao/long_path_vfs.h"
#include "tests/platform/dao/dao_test_support.h"
#include "tests/support/long_path.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tf::dao {
namespace {

using testing::Column;
using testing::ErrorOf;
using testing::TempDir;

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// 505 bytes is the first length SQLite's own unix layer refuses; 4087 the
// longest that leaves room for the "-journal" name within PATH_MAX.
TEST(DatabaseLongPathTest, DatabasesAtLongPathsAreCreatedWrittenReopenedAndCompacted) {
  for (std::size_t length : {505u, 4000u, 4087u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string path = test_support::PathOfLength(dir.Path(), length);
    ASSERT_EQ(path.size(), length);
    // The compacted copy goes beside it, at a path as long.
    const std::string copy = path.substr(0, path.size() - 5) + "c.ssd";
    Workspace& workspace = Engine::Instance().DefaultWorkspace();
    {
      auto db = workspace.CreateDatabase(path);
      db->CreateTableDef(testing::ResourceTable());
      testing::Sql(*db, "INSERT INTO Resource ([Resource ID]) VALUES ('PLC1')");
      // The log and its index lie beside the file under their usual names.
      EXPECT_TRUE(Exists(path + "-wal"));
      EXPECT_TRUE(Exists(path + "-shm"));
    }
    {
      auto db = workspace.OpenDatabase(path);
      EXPECT_EQ(Column(*db, "SELECT [Resource ID] FROM Resource"), std::vector<std::string>{"PLC1"});
      testing::Sql(*db, "INSERT INTO Resource ([Resource ID]) VALUES ('PLC2')");
    }
    Engine::Instance().CompactDatabase(path, copy);
    auto compacted = workspace.OpenDatabase(copy, false, true);
    EXPECT_EQ(Column(*compacted, "SELECT [Resource ID] FROM Resource ORDER BY 1"),
              (std::vector<std::string>{"PLC1", "PLC2"}));
  }
}

TEST(DatabaseLongPathTest, ACreateThatFailsLeavesNoFileBehind) {
  TempDir dir;
  // Paths the system can make a file at but SQLite cannot name with its
  // companions.
  for (std::size_t length : {4088u, 4095u}) {
    SCOPED_TRACE(length);
    const std::string path = test_support::PathOfLength(dir.Path(), length);
    EXPECT_NE(ErrorOf([&] { Engine::Instance().DefaultWorkspace().CreateDatabase(path); }), 0);
    EXPECT_FALSE(Exists(path));
  }
}

// The layer keeps its databases in write-ahead-log mode; SQLite itself may
// still meet rollback journals at long paths (a file another tool left in
// that mode): made, synced with their folder, and deleted.
TEST(DatabaseLongPathTest, RollbackJournalsAtLongPathsWork) {
  TempDir dir;
  const std::string path = test_support::PathOfLength(dir.Path(), 4000);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, LongPathVfsName()),
            SQLITE_OK);
  // EXTRA syncs the folder when the journal is deleted.
  for (const char* sql : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=EXTRA", "CREATE TABLE t(x)",
                          "INSERT INTO t VALUES (1)", "BEGIN", "INSERT INTO t VALUES (2)", "ROLLBACK"}) {
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  }
  EXPECT_FALSE(Exists(path + "-journal"));
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 1);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

}  // namespace
}  // namespace tf::dao
