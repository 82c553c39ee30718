// Creating, opening and closing databases; files that are not databases.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dao/connection.h"
#include "tests/platform/dao/dao_test_support.h"
#include "tests/support/long_path.h"
#include "tests/support/unprivileged.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tf::dao {
namespace {

using test_support::RunUnprivileged;
using testing::ErrorOf;
using testing::TempDir;

// Creates the file in the default workspace with the general language setting and adds the
// resource table. Tests that reopen the file therefore find exactly one table def, named Resource.
// The caller holds the returned database; the tests end it by leaving a scope or by resetting it
// before they open the file again.
std::unique_ptr<Database> CreateWithTable(const std::string& path) {
  auto db = Engine::Instance().DefaultWorkspace().CreateDatabase(path, dbLangGeneral);
  db->CreateTableDef(testing::ResourceTable());
  return db;
}

// The inner scope ends the first database before the second create. That create must fail with
// 3204 because the file now exists. A path whose folder does not exist fails with 3044 instead.
TEST(DatabaseOpenTest, CreateMakesAnEmptyDatabaseAndRefusesAnExistingFile) {
  TempDir dir;
  std::string path = dir.File("new.ssd");
  {
    // This connect string carries locale settings. The test checks only that the new database is
    // open, writable, named by its exact path and has no table defs.
    auto db = Engine::Instance().DefaultWorkspace().CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0");
    EXPECT_TRUE(db->IsOpen());
    EXPECT_FALSE(db->IsReadOnly());
    EXPECT_EQ(db->Name(), path);
    EXPECT_EQ(db->TableDefCount(), 0);
  }
  EXPECT_EQ(ErrorOf([&] { Engine::Instance().DefaultWorkspace().CreateDatabase(path); }), 3204);
  EXPECT_EQ(ErrorOf([&] { Engine::Instance().DefaultWorkspace().CreateDatabase(dir.File("no/such/folder.ssd")); }),
            3044);
}

// Junk files named like the new database's -wal and -shm companions already lie beside the path.
// Creation must not read them as its logs: it succeeds, and the one table added afterwards is
// counted.
TEST(DatabaseOpenTest, CreateIgnoresStaleLogCompanions) {
  TempDir dir;
  std::string path = dir.File("t.ssd");
  testing::WriteFile(path + "-wal", std::string(4096, 'x'));
  testing::WriteFile(path + "-shm", std::string(32768, 'y'));
  auto db = CreateWithTable(path);
  EXPECT_EQ(db->TableDefCount(), 1);
}

// The test works inside the temp folder, so these URI-like names are relative. Afterwards both the
// created and the compacted file must exist under those literal names, and the compacted copy must
// open with its one table.
TEST(DatabaseOpenTest, NamesThatLookLikeUrisAreFileNames) {
  TempDir dir;
  // getcwd with a null buffer allocates the string, which is freed once the old directory is
  // restored.
  char* previous = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  {
    auto db = CreateWithTable("file:t.ssd?mode=memory");
    // The compact runs while the source database is still open in this scope. Its target name
    // carries a vfs parameter that must also stay part of the file name.
    Engine::Instance().CompactDatabase("file:t.ssd?mode=memory", "file:c.ssd?vfs=none");
  }
  struct stat st;
  EXPECT_EQ(::stat(dir.File("file:t.ssd?mode=memory").c_str(), &st), 0);
  EXPECT_EQ(::stat(dir.File("file:c.ssd?vfs=none").c_str(), &st), 0);
  EXPECT_EQ(Engine::Instance().DefaultWorkspace().OpenDatabase("file:c.ssd?vfs=none")->TableDefCount(), 1);
  ASSERT_EQ(::chdir(previous), 0);
  std::free(previous);
}

// A password in the connect string does not stop a plain open. With the third argument true the
// database reports read-only, and a failing delete raises 3027. With the second argument true the
// file still opens and shows its one table. A missing file gives 3024; a missing folder gives
// 3044.
TEST(DatabaseOpenTest, OpenModesAndMissingFiles) {
  TempDir dir;
  std::string path = dir.File("t.ssd");
  // Creating and resetting at once leaves a closed file holding only the Resource table for the
  // opens below.
  CreateWithTable(path).reset();
  Workspace& ws = Engine::Instance().DefaultWorkspace();
  {
    auto db = ws.OpenDatabase(path, false, false, ";PWD=ignored");
    EXPECT_FALSE(db->IsReadOnly());
    EXPECT_EQ(db->TableDef(0).name, "Resource");
  }
  {
    auto db = ws.OpenDatabase(path, false, true);
    EXPECT_TRUE(db->IsReadOnly());
    EXPECT_EQ(db->TableDefCount(), 1);
    EXPECT_EQ(ErrorOf([&] { db->Execute("DELETE FROM Resource", dbFailOnError); }), 3027);
  }
  {
    auto db = ws.OpenDatabase(path, true, false);
    EXPECT_EQ(db->TableDefCount(), 1);
  }
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir.File("missing.ssd")); }), 3024);
  EXPECT_EQ(ErrorOf([&] { ws.OpenDatabase(dir.File("missing/t.ssd")); }), 3044);
}

// A real database of many pages is built first, then cut or replaced in several ways. Whichever
// step notices the damage first must raise 3049. The steps are the open, the walk over table defs,
// the handle and a delete.
TEST(DatabaseOpenTest, FilesThatAreNotDatabasesGiveCodedErrors) {
  TempDir dir;
  std::string good = dir.File("good.ssd");
  {
    auto db = CreateWithTable(good);
    for (int i = 0; i < 200; ++i) {
      db->Execute("UPDATE Resource SET [Vext Path] = 'x'");  // a no-op on an empty table, keeps the file small
    }
  }
  // A file of a few pages, so that cutting it leaves a damaged database.
  testing::RawQuery(good, "CREATE TABLE filler(x)");
  // 2000 rows of 200 random bytes, about 400000 bytes of payload, push the file past the
  // 100000-byte check. Halving it then cuts through the middle of pages.
  testing::RawQuery(good,
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                    "INSERT INTO filler SELECT randomblob(200) FROM n");
  std::string bytes = testing::ReadFile(good);
  ASSERT_GT(bytes.size(), 100000u);

  struct Case {
    const char* name;
    std::string content;
  };
  // "header only" keeps the 100-byte SQLite header. "garbage after header" keeps that valid header
  // and follows it with 8000 filler bytes. "zeros" and "text" have no valid header at all.
  std::vector<Case> cases = {
      {"text", "This is not a database file, it is text.\n"},
      {"zeros", std::string(8192, '\0')},
      {"header only", bytes.substr(0, 100)},
      {"half", bytes.substr(0, bytes.size() / 2)},
      {"garbage after header", bytes.substr(0, 100) + std::string(8000, '\x5a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name is both the trace label and the file name stem.
    std::string path = dir.File(std::string(c.name) + ".ssd");
    testing::WriteFile(path, c.content);
    int number = ErrorOf([&] {
      auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(path);
      // Touching every table def forces the schema to be read, so damage that the open itself does
      // not see can surface here.
      for (int i = 0; i < db->TableDefCount(); ++i) db->TableDef(i);
      auto raw = db->Handle();
      (void)raw;
      db->Execute("DELETE FROM Resource WHERE [Resource ID] = 'x'");
    });
    EXPECT_EQ(number, 3049);
  }
}

TEST(DatabaseOpenTest, PermissionsGiveCodedErrors) {
  TempDir dir;
  std::string path = dir.File("t.ssd");
  {
    auto db = CreateWithTable(path);
    db->Execute("DELETE FROM Resource");
  }
  // The temp folder is opened to 0755 so that code run through RunUnprivileged can reach the files
  // in it.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);

  // A file that cannot be read.
  std::string hidden = dir.File("hidden.ssd");
  ASSERT_EQ(::system(("cp " + path + " " + hidden).c_str()), 0);
  // Mode 0 takes away every permission, so the unprivileged open must fail with 3024, the same
  // code as a missing file. The body returns 0 on that code and 1 otherwise.
  ASSERT_EQ(::chmod(hidden.c_str(), 0), 0);
  EXPECT_EQ(RunUnprivileged([&] {
              int number = ErrorOf([&] { Engine::Instance().DefaultWorkspace().OpenDatabase(hidden); });
              return number == 3024 ? 0 : 1;
            }),
            0);

  // A file in a folder that cannot be written (a read-only disk), whether the
  // file itself may be written or not: both kinds of open read it; writes
  // fail with 3027. The same at a path longer than SQLite's own file layer
  // takes.
  const std::string deep = test_support::PathOfLength(dir.Path(), 4000);
  // This copies the database to a path 4000 characters long, which is past SQLite's own limit on
  // path length.
  testing::WriteFile(deep, testing::ReadFile(path));
  for (const std::string& file : {path, deep}) {
    // Mode 0555 keeps read and search on the file's folder but removes write.
    ASSERT_EQ(::chmod(file.substr(0, file.rfind('/')).c_str(), 0555), 0);
    // There are two file modes and two values of read_only for each of the two paths, eight runs
    // in all. Each run must come back read-only, show one table and fail a delete with 3027. Exit
    // codes 2, 3 and 4 show which check failed.
    for (mode_t mode : {0444, 0666}) {
      ASSERT_EQ(::chmod(file.c_str(), mode), 0);
      for (bool read_only : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << "length " << file.size() << ", mode " << std::oct << mode << ", read only " << read_only);
        EXPECT_EQ(RunUnprivileged([&] {
                    auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(file, false, read_only);
                    if (!db->IsReadOnly()) return 2;
                    if (db->TableDefCount() != 1) return 3;
                    int number = ErrorOf([&] { db->Execute("DELETE FROM Resource", dbFailOnError); });
                    return number == 3027 ? 0 : 4;
                  }),
                  0);
      }
    }
  }
}

// After Close, IsOpen is false and any use such as TableDefCount raises 3000. A second Close does
// not raise.
TEST(DatabaseOpenTest, ClosedDatabaseReportsClosedAndRaises) {
  TempDir dir;
  auto db = CreateWithTable(dir.File("t.ssd"));
  db->Close();
  EXPECT_FALSE(db->IsOpen());
  EXPECT_EQ(ErrorOf([&] { db->TableDefCount(); }), 3000);
  db->Close();  // harmless
}

// Shutdown closes databases in both the default and an opened workspace, and the opened workspace
// itself. That workspace then refuses opens with 3000. The engine still hands out a fresh default
// workspace, which reopens a.ssd with its one table.
TEST(DatabaseOpenTest, ShutdownClosesEveryDatabaseAndTheEngineStartsAfresh) {
  TempDir dir;
  auto first = CreateWithTable(dir.File("a.ssd"));
  auto workspace = Engine::Instance().OpenWorkspace();
  auto second = workspace->CreateDatabase(dir.File("b.ssd"));
  Engine::Instance().Shutdown();
  EXPECT_FALSE(first->IsOpen());
  EXPECT_FALSE(second->IsOpen());
  EXPECT_FALSE(workspace->IsOpen());
  EXPECT_EQ(ErrorOf([&] { workspace->OpenDatabase(dir.File("a.ssd")); }), 3000);
  auto again = Engine::Instance().DefaultWorkspace().OpenDatabase(dir.File("a.ssd"));
  EXPECT_EQ(again->TableDefCount(), 1);
}

}  // namespace
}  // namespace tf::dao
