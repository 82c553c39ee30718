// Creating a new tag file through the server object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/core/server_fixture.h"
#include "tests/support/long_path.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/engine.h"
#include "tfserver/status_codes.h"

namespace tfs::server_test {
namespace {

namespace fs = std::filesystem;

using ServerCreateTest = ServerTest;

// Lists the table names of the file at `path` through the DAO engine, in the order the database
// reports them. The tests compare against whole vectors, so that order counts: {"Resource"} after
// Create, {"Resource", "Lookup Table"} after Open. Workspace and database belong to unique_ptrs
// that end with this call. A later test calls Create right after this and expects S_OK, so nothing
// opened here may stay open.
std::vector<std::string> TablesOf(const std::string& path) {
  std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
  std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(path);
  std::vector<std::string> tables;
  for (int i = 0; i < database->TableDefCount(); ++i) tables.push_back(database->TableDef(i).name);
  return tables;
}

// Takes every entry in `folder`, folders included. Unlike the copy test's Names, nothing is
// filtered, so callers drop the trace folder themselves.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// BuildTagFile with one row yields more than one table, which the ASSERT_GT checks first. Finding
// only Resource after Create and Close then shows the file was replaced rather than reused.
TEST_F(ServerCreateTest, CreateOverAnExistingTagFileReplacesItByOneWithOnlyTheResourceTable) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  ASSERT_GT(TablesOf(path).size(), 1u);

  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  // Create leaves the server holding the new database, so Close must come before TablesOf reads
  // the file.
  EXPECT_NE(ServerOf(server.Get()).Database(), nullptr);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(TablesOf(path), std::vector<std::string>{"Resource"});
}

// Without a path Create gives E_FAIL. Once a database is held, a second Create gives
// E_CREATEDATABASEFAILED, even after the path moves to other.ssd. That refused Create makes no
// other.ssd.
TEST_F(ServerCreateTest, CreateIsRefusedWhileADatabaseIsHeldOrWithoutAPath) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  EXPECT_EQ(server->Create(), E_FAIL);
  const std::string path = folder_.File("plant.ssd");
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  EXPECT_EQ(server->Create(), E_CREATEDATABASEFAILED);
  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("other.ssd")), S_OK);
  EXPECT_EQ(server->Create(), E_CREATEDATABASEFAILED);
  EXPECT_FALSE(fs::exists(folder_.File("other.ssd")));
}

TEST_F(ServerCreateTest, ATagFileThatAnotherConnectionHoldsOpenIsNotReplaced) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> holder = NewServer();
  ASSERT_EQ(PutTagFile(holder.Get(), path), S_OK);
  ASSERT_EQ(holder->Open(), S_OK);

  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  // A file held open by another server is refused with E_ACCESSDENIED, and the refused server
  // holds no database afterwards.
  EXPECT_EQ(server->Create(), E_ACCESSDENIED);
  EXPECT_EQ(ServerOf(server.Get()).TagFileDatabase(), nullptr);
  ASSERT_EQ(holder->Close(), S_OK);
  // The holder's tables survive the refusal: BuildTagFile plus Open left more than Resource.
  EXPECT_GT(TablesOf(path).size(), 1u);

  // Once nobody holds it, it can be replaced.
  EXPECT_EQ(server->Create(), S_OK);
}

// A directory at the path is refused with the same code as a held file, and the directory is left
// in place.
TEST_F(ServerCreateTest, CreateOnAFolderCannotDeleteIt) {
  fs::create_directory(folder_.Path() / "folder.ssd");
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("folder.ssd")), S_OK);
  EXPECT_EQ(server->Create(), E_ACCESSDENIED);
  EXPECT_TRUE(fs::is_directory(folder_.Path() / "folder.ssd"));
}

// A missing parent folder is reported as a database error, not as access denied, and no database
// is left held.
TEST_F(ServerCreateTest, CreateInAFolderThatDoesNotExistIsADatabaseError) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("missing/plant.ssd")), S_OK);
  EXPECT_EQ(server->Create(), E_DATABASEERROR);
  EXPECT_EQ(ServerOf(server.Get()).TagFileDatabase(), nullptr);
}

// A stale -journal file beside the old tag file must be gone once the new file exists.
TEST_F(ServerCreateTest, TheOldFilesLogCompanionsGoWithIt) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path);
  std::ofstream(path + "-journal") << "stale";
  std::ofstream(path + "-shm") << "stale";
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_FALSE(fs::exists(path + "-journal"));
  EXPECT_EQ(TablesOf(path), std::vector<std::string>{"Resource"});
}

// The folder is named "DATA" but exists as "Data". Create must find it without regard to case,
// keep "New Plant.ssd" as given, and make no second folder named DATA.
TEST_F(ServerCreateTest, ANewFileKeepsTheCaseOfItsNameInItsFolderFoundWithoutRegardToCase) {
  fs::create_directory(folder_.Path() / "Data");
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("DATA/New Plant.ssd")), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(NamesIn(folder_.Path() / "Data"), std::set<std::string>{"New Plant.ssd"});
  EXPECT_EQ(NamesIn(folder_.Path()).count("DATA"), 0u);

  // The path TagFile reads back opens it.
  tf::ComPtr<ITFEngineer2> other = NewServer();
  // GetTagFile reads back the path the server stored. Opening that path in a fresh server shows it
  // still leads to the created file.
  ASSERT_EQ(PutTagFile(other.Get(), GetTagFile(server.Get())), S_OK);
  EXPECT_EQ(other->Open(), S_OK);
}

TEST_F(ServerCreateTest, AnExistingFileWhoseNameDiffersInCaseIsReplacedByOneWithTheNameAsGiven) {
  const std::string old_path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(old_path, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("Plant.SSD")), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  // NamesIn does not filter, so the trace folder is erased before comparing. Only "Plant.SSD" may
  // remain, not the old "plant.ssd".
  std::set<std::string> names = NamesIn(folder_.Path());
  names.erase("trace");
  EXPECT_EQ(names, std::set<std::string>{"Plant.SSD"});
}

// Open on a server that has just created the file adds to the open count, giving 2. It also makes
// the Lookup Table, which appears after Resource.
TEST_F(ServerCreateTest, OpenAfterCreateCountsTheOpenAndMakesTheLookupTable) {
  const std::string path = folder_.File("plant.ssd");
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  EXPECT_EQ(ServerOf(server.Get()).TagFileDatabase()->OpenCount(), 2);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(TablesOf(path), (std::vector<std::string>{"Resource", "Lookup Table"}));
}

// A path of 4000 characters must still be replaced by a file holding only Resource. A later Open
// on the same server must still add the Lookup Table.
TEST_F(ServerCreateTest, ATagFileAtAPathLongerThanSqliteItselfTakesIsReplacedAndOpened) {
  const std::string path = test_support::PathOfLength(folder_.Path().string(), 4000);
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(TablesOf(path), std::vector<std::string>{"Resource"});
  ASSERT_EQ(server->Open(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(TablesOf(path), (std::vector<std::string>{"Resource", "Lookup Table"}));
}

TEST_F(ServerCreateTest, ACreateTheEngineCannotCompleteLeavesNoFile) {
  // Too long for SQLite to name the file with its journal, not for the system.
  const std::string path = test_support::PathOfLength(folder_.Path().string(), 4088);
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  // Running twice shows that a failed Create leaves no file and no state that would change the
  // next attempt's result.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(server->Create(), E_DATABASEERROR) << attempt;
    EXPECT_FALSE(fs::exists(path)) << attempt;
  }
}

// The relative name starts with "file:", the form SQLite reads as a URI when URI names are
// enabled. Create must still treat it as a plain file name and replace that file.
TEST_F(ServerCreateTest, CreateOverAFileWhoseNameLooksLikeAUriReplacesThatFile) {
  tag_file_test::WorkingFolder here(folder_.Path());
  const std::string name = "file:plant.ssd";
  tag_file_test::BuildTagFile(name, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), name), S_OK);
  ASSERT_EQ(server->Create(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(TablesOf(name), std::vector<std::string>{"Resource"});
}

}  // namespace
}  // namespace tfs::server_test
