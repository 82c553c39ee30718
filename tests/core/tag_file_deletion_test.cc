// Deleting a tag file: never one that a connection holds open.
#include "core/tag_file_deletion.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/long_path.h"
#include "tests/support/tag_file_builder.h"
#include "tfplatform/dao/engine.h"

namespace tfs {

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder for the tag files it builds.
class TagFileDeletionTest : public ::testing::Test {
 protected:
  tag_file_test::TempFolder folder_;
};

TEST_F(TagFileDeletionTest, AFileHeldOpenInThisProcessIsNotDeletedUntilItIsClosed) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path);
  std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
  std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(path);
  // An open connection in this same process makes the deletion refuse with E_ACCESSDENIED instead
  // of removing the file under it.
  EXPECT_EQ(DeleteTagFile(path), E_ACCESSDENIED);
  EXPECT_TRUE(fs::exists(path));
  // The holder is not disturbed by the attempt.
  EXPECT_GT(database->TableDefCount(), 0);

  database.reset();
  EXPECT_EQ(DeleteTagFile(path), S_OK);
  // After a successful deletion, neither the file nor any of SQLite's side files for it remain.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(path + suffix)) << suffix;
}

TEST_F(TagFileDeletionTest, AFileHeldOpenByAnotherProcessIsNotDeleted) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path);
  // ready tells the parent that the child holds the file; release tells the child to close the
  // file and exit.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the file open the way every reader and writer does.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Reading the schema makes SQLite actually read the file, so 'y' means the child really holds
    // it as a database.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    const char state = rc == SQLITE_OK ? 'y' : 'n';
    (void)!::write(ready[1], &state, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);
    sqlite3_close(db);
    ::_exit(0);
  }
  char state = 0;
  // Blocks until the child reports, so the deletion below runs only while the file is held.
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'y');
  EXPECT_EQ(DeleteTagFile(path), E_ACCESSDENIED);
  EXPECT_TRUE(fs::exists(path));
  (void)!::write(release[1], "x", 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Once the child has exited, nothing holds the file, and the deletion goes through.
  EXPECT_EQ(DeleteTagFile(path), S_OK);
  EXPECT_FALSE(fs::exists(path));
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(TagFileDeletionTest, WhatIsNoDatabaseIsDeletedAndWhatIsNoFileIsNot) {
  const std::string text = folder_.File("notes.ssd");
  std::ofstream(text) << "not a database";
  // A file that is not a database is deleted like any other file.
  EXPECT_EQ(DeleteTagFile(text), S_OK);
  EXPECT_FALSE(fs::exists(text));

  // A missing file counts as already deleted and gives S_OK.
  EXPECT_EQ(DeleteTagFile(folder_.File("missing.ssd")), S_OK);

  fs::create_directory(folder_.Path() / "folder.ssd");
  // A directory under a tag file's name is refused and left in place.
  EXPECT_EQ(DeleteTagFile(folder_.File("folder.ssd")), E_ACCESSDENIED);
  EXPECT_TRUE(fs::is_directory(folder_.Path() / "folder.ssd"));
}

TEST_F(TagFileDeletionTest, ANameThatLooksLikeAUriNamesThatFileAndNoOther) {
  // The names below are relative, so the test works from inside the temporary folder.
  tag_file_test::WorkingFolder here(folder_.Path());
  // SQLite would read these as the file "plant.ssd" (which does not exist)
  // and as a database in memory.
  for (const std::string name : {"file:plant.ssd", "file:plant.ssd?mode=memory"}) {
    SCOPED_TRACE(name);
    // Each name must end up as a file of exactly that name in the folder.
    tag_file_test::BuildTagFile(name);
    {
      std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
      std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(name);
      EXPECT_EQ(DeleteTagFile(name), E_ACCESSDENIED);
      EXPECT_TRUE(fs::exists(name));
    }
    EXPECT_EQ(DeleteTagFile(name), S_OK);
    EXPECT_FALSE(fs::exists(name));
  }
}

TEST_F(TagFileDeletionTest, ATagFileAtAPathLongerThanSqliteItselfTakesIsDeletedOnceItIsClosed) {
  // A path of 4000 characters; the refusal while the file is open and the deletion after it is
  // closed must both work at this length.
  const std::string path = test_support::PathOfLength(folder_.Path().string(), 4000);
  tag_file_test::BuildTagFile(path);
  {
    std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
    std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(path);
    EXPECT_EQ(DeleteTagFile(path), E_ACCESSDENIED);
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_EQ(DeleteTagFile(path), S_OK);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(path + suffix)) << suffix;
}

}  // namespace

}  // namespace tfs
