// CTFDataBase: the open count and the paths it accepts.
#include "session/tf_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/tag_file_builder.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/dao_error.h"

namespace tfs {

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder for tag files and a workspace from the engine's single
// instance, which most tests hand to the database they build.
class TFDataBaseTest : public ::testing::Test {
 protected:
  tag_file_test::TempFolder folder_;
  std::unique_ptr<tf::dao::Workspace> workspace_ = tf::dao::Engine::Instance().OpenWorkspace();
};

TEST_F(TFDataBaseTest, OpensUnderOneNameAreCountedAndTheLastCloseCloses) {
  const std::string path = folder_.File("Plant.ssd");
  tag_file_test::BuildTagFile(path);
  CTFDataBase database(workspace_.get());
  database.Open(path, false, false, "");
  // The stored name is the path upper-cased by the text helper, so a later open under a path that
  // differs only in case matches it and counts as the same database.
  EXPECT_EQ(database.Name(), tf::ToUpperUtf8(path));
  // The same path in another case is the same name.
  database.Open(tf::ToUpperUtf8(path), false, false, "");
  EXPECT_EQ(database.OpenCount(), 2);
  // While a database is open, both an open of another path and a Create are refused with
  // CUserException, and neither changes the count, as the next check shows.
  EXPECT_THROW(database.Open(folder_.File("other.ssd"), false, false, ""), CUserException);
  EXPECT_THROW(database.Create(folder_.File("new.ssd"), tf::dao::dbLangGeneral, 0), CUserException);
  EXPECT_EQ(database.OpenCount(), 2);

  database.Close();
  EXPECT_EQ(database.OpenCount(), 1);
  // One open still remains, so the engine is still held; only the close that brings the count to
  // zero releases it and clears the name.
  EXPECT_NE(database.Engine(), nullptr);
  database.Close();
  EXPECT_EQ(database.OpenCount(), 0);
  EXPECT_EQ(database.Engine(), nullptr);
  EXPECT_EQ(database.Name(), "");
  // Closing a closed database leaves it closed; it opens again as before.
  database.Close();
  EXPECT_EQ(database.OpenCount(), 0);
  // The file was built as "Plant.ssd", so this open succeeds only because a path whose case
  // doesn't match is resolved to the single file it matches.
  database.Open(folder_.File("PLANT.SSD"), false, false, "");
  EXPECT_EQ(database.OpenCount(), 1);
}

TEST_F(TFDataBaseTest, ForceCloseClosesAtAnyCount) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path);
  CTFDataBase database(workspace_.get());
  for (int i = 0; i < 3; ++i) database.Open(path, false, false, "");
  // Three opens made the count three; ForceClose drops it straight to zero rather than needing
  // three Close calls.
  database.ForceClose();
  EXPECT_EQ(database.OpenCount(), 0);
  EXPECT_EQ(database.Engine(), nullptr);
  EXPECT_EQ(database.Name(), "");
}

TEST_F(TFDataBaseTest, CreateRefusesAFileThatIsThereUnderAnotherCase) {
  tag_file_test::BuildTagFile(folder_.File("plant.ssd"));
  // Built without a workspace argument, unlike the other tests.
  CTFDataBase database;
  try {
    // The file on disk is "plant.ssd" and only the case differs, yet Create fails with DaoError
    // kDatabaseExists; nothing is open, so no CUserException is involved.
    database.Create(folder_.File("PLANT.ssd"), tf::dao::dbLangGeneral, 0);
    FAIL() << "created over an existing file";
  } catch (const tf::dao::DaoError& error) {
    EXPECT_EQ(error.Number(), tf::dao::ErrorNumber::kDatabaseExists);
  }
  EXPECT_EQ(database.OpenCount(), 0);
  // The check relies on a file system that tells case apart: there, no "PLANT.ssd" means Create
  // wrote nothing beside the existing file.
  EXPECT_FALSE(fs::exists(folder_.File("PLANT.ssd")));
}

TEST_F(TFDataBaseTest, APathMatchingSeveralFilesWithoutRegardToCaseIsNotGuessed) {
  tag_file_test::BuildTagFile(folder_.File("plant.ssd"));
  tag_file_test::BuildTagFile(folder_.File("Plant.ssd"));
  CTFDataBase database(workspace_.get());
  // The upper-case path matches both files without regard to case, so the open throws rather than
  // pick one, and the count stays zero.
  EXPECT_THROW(database.Open(folder_.File("PLANT.SSD"), false, false, ""), tf::dao::DaoError);
  EXPECT_EQ(database.OpenCount(), 0);
  // An exact name is no guess.
  database.Open(folder_.File("Plant.ssd"), false, false, "");
  EXPECT_EQ(database.OpenCount(), 1);
}

}  // namespace

}  // namespace tfs
