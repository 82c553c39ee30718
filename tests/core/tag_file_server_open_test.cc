// Opening and closing a tag file through the server object: the paths it
// accepts, the schema brought up to date, the lookup index built.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/server_waits.h"
#include "session/server_name_pool.h"
#include "store/table_names.h"
#include "tests/core/server_fixture.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/unprivileged.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/host/ns_browse.h"
#include "tfplatform/host/ns_info.h"
#include "tfserver/status_codes.h"
#include "tfserver/update.h"

namespace tfs::server_test {
namespace {

namespace fs = std::filesystem;

using ServerOpenTest = ServerTest;

// Calls the implementation's OpenTagFile directly, without going through put_TagFile and Open.
HRESULT OpenTagFile(ITFEngineer2* engineer, const wchar_t* path) { return ServerOf(engineer).OpenTagFile(path); }

std::wstring Wide(const std::string& text) { return tf::Utf8ToWide(text); }

// The runtime and server name the server's index holds for an upper-cased
// key; "<missing>" twice when it holds none.
std::pair<std::string, std::string> Lookup(ITFEngineer2* engineer, std::string_view key) {
  // Keys are matched as given, so callers pass them already upper-cased.
  std::optional<LookupMatch> match = ServerOf(engineer).Index().Find(key);
  if (!match) return {"<missing>", "<missing>"};
  return {std::string(match->runtime_name), std::string(match->server_name)};
}

bool Indexed(ITFEngineer2* engineer, std::string_view key) { return ServerOf(engineer).Index().Find(key).has_value(); }

// What SQLite itself reads from the tag file, and changes in it, outside the
// engine access layer.
std::string Query(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }
// A statement that returns no rows prints nothing, so any output means something unexpected
// happened.
void Exec(const std::string& path, const std::string& sql) { EXPECT_EQ(test_support::RawSql(path, sql), "") << sql; }

// Both the folder and the file are named in a different case from the one on disk. Open must still
// find the file, and the path must read back upper-cased.
TEST_F(ServerOpenTest, APathGivenInAnotherCaseOpensTheFileAndReadsBackInUpperCase) {
  fs::create_directory(folder_.Path() / "Data");
  const std::string path = folder_.File("Data/Plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\Motor", "_DB1,W0"}});

  tf::ComPtr<ITFEngineer2> server = NewServer();
  const std::string mixed = folder_.File("data/PLANT.ssd");
  ASSERT_EQ(PutTagFile(server.Get(), mixed), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  const std::string upper = GetTagFile(server.Get());
  EXPECT_EQ(upper, tf::ToUpperUtf8(mixed));
  // The lookup key is upper-cased, but the runtime name keeps the case it was stored in.
  EXPECT_EQ(Lookup(server.Get(), "PLC1\\MOTOR").first, "_DB1,W0");
  EXPECT_EQ(server->Close(), S_OK);

  // The path as TagFile hands it out opens the same file.
  tf::ComPtr<ITFEngineer2> other = NewServer();
  ASSERT_EQ(PutTagFile(other.Get(), upper), S_OK);
  ASSERT_EQ(other->Open(), S_OK);
  EXPECT_TRUE(Indexed(other.Get(), "PLC1\\MOTOR"));
}

TEST_F(ServerOpenTest, AnEmptyPathIsRefusedAndChangesNothing) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path);
  tf::ComPtr<ITFEngineer2> server = NewServer();
  // With no path set, Open fails with E_FAIL rather than E_INVALIDARG.
  EXPECT_EQ(server->Open(), E_FAIL);
  EXPECT_EQ(OpenTagFile(server.Get(), L""), E_INVALIDARG);
  EXPECT_EQ(OpenTagFile(server.Get(), nullptr), E_INVALIDARG);
  // The refused calls create no database object.
  EXPECT_EQ(ServerOf(server.Get()).TagFileDatabase(), nullptr);

  ASSERT_EQ(OpenTagFile(server.Get(), Wide(path).c_str()), S_OK);
  // An empty path is still refused once a file is open, and the open file is left as it was.
  EXPECT_EQ(OpenTagFile(server.Get(), L""), E_INVALIDARG);
  EXPECT_EQ(GetTagFile(server.Get()), tf::ToUpperUtf8(path));
  EXPECT_NE(ServerOf(server.Get()).Database(), nullptr);
}

TEST_F(ServerOpenTest, OpenTagFileWithAnotherPathWhileOpenIsRefusedAndTheTagFileStaysOpen) {
  const std::string path = folder_.File("plant.ssd");
  const std::string other = folder_.File("other.ssd");
  tag_file_test::BuildTagFile(path);
  tag_file_test::BuildTagFile(other);
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(OpenTagFile(server.Get(), Wide(path).c_str()), S_OK);

  // A different path while a file is open is refused. The open count stays at 1 and the stored
  // path is kept.
  EXPECT_EQ(OpenTagFile(server.Get(), Wide(other).c_str()), E_INVALIDARG);
  EXPECT_EQ(GetTagFile(server.Get()), tf::ToUpperUtf8(path));
  CTFDataBase* database = ServerOf(server.Get()).TagFileDatabase();
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(database->OpenCount(), 1);

  // The same path in another case is the same tag file: opened once more.
  EXPECT_EQ(OpenTagFile(server.Get(), Wide(tf::ToUpperUtf8(path)).c_str()), S_OK);
  EXPECT_EQ(database->OpenCount(), 2);
}

TEST_F(ServerOpenTest, TagFileWrittenWhileOpenChangesOnlyTheStoredPath) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);

  // put_TagFile while a file is open only changes the stored path. The open database keeps its own
  // name, and the index stays as it was.
  ASSERT_EQ(PutTagFile(server.Get(), folder_.File("elsewhere.ssd")), S_OK);
  EXPECT_EQ(GetTagFile(server.Get()), tf::ToUpperUtf8(folder_.File("elsewhere.ssd")));
  CTagFileServer2& object = ServerOf(server.Get());
  ASSERT_NE(object.Database(), nullptr);
  EXPECT_EQ(object.TagFileDatabase()->Name(), tf::ToUpperUtf8(path));
  EXPECT_TRUE(Indexed(server.Get(), "PLC1\\A"));
}

TEST_F(ServerOpenTest, OpenAfterTagFileChangedToAnotherPathFailsAndDropsTheOpenDatabase) {
  const std::string path = folder_.File("plant.ssd");
  const std::string other = folder_.File("other.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  tag_file_test::BuildTagFile(other, {{"PLC1\\B", "_B"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);

  ASSERT_EQ(PutTagFile(server.Get(), other), S_OK);
  // Open with a changed path fails, and the database, the tag-file database and the cursor set's
  // database are all dropped.
  EXPECT_EQ(server->Open(), E_DATABASEERROR);
  CTagFileServer2& object = ServerOf(server.Get());
  EXPECT_EQ(object.TagFileDatabase(), nullptr);
  EXPECT_EQ(object.Database(), nullptr);
  EXPECT_EQ(object.CursorSet().Database(), nullptr);

  // The object stays usable: the next Open opens the new path.
  ASSERT_EQ(server->Open(), S_OK);
  EXPECT_TRUE(Indexed(server.Get(), "PLC1\\B"));
  EXPECT_FALSE(Indexed(server.Get(), "PLC1\\A"));
}

TEST_F(ServerOpenTest, APathThatNamesNoTagFileFailsWithADatabaseErrorAndLeavesTheObjectUsable) {
  std::ofstream(folder_.File("notes.ssd")) << "this is not a database, just some text that is long enough\n";
  fs::create_directory(folder_.Path() / "folder.ssd");
  const std::string good = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(good, {{"PLC1\\A", "_A"}});

  tf::ComPtr<ITFEngineer2> server = NewServer();
  // One server is reused through four different failures. Each failure must leave no tag-file
  // database behind.
  for (const char* name : {"notes.ssd", "folder.ssd", "missing.ssd", "missing/plant.ssd"}) {
    ASSERT_EQ(PutTagFile(server.Get(), folder_.File(name)), S_OK);
    EXPECT_EQ(server->Open(), E_DATABASEERROR) << name;
    EXPECT_EQ(ServerOf(server.Get()).TagFileDatabase(), nullptr) << name;
  }
  ASSERT_EQ(PutTagFile(server.Get(), good), S_OK);
  EXPECT_EQ(server->Open(), S_OK);
  EXPECT_TRUE(Indexed(server.Get(), "PLC1\\A"));
}

TEST_F(ServerOpenTest, AFileWithoutReadPermissionFailsWithADatabaseError) {
  // The superuser ignores file permissions, so the test is skipped for it.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string path = folder_.File("locked.ssd");
  tag_file_test::BuildTagFile(path);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  EXPECT_EQ(server->Open(), E_DATABASEERROR);
  EXPECT_EQ(ServerOf(server.Get()).TagFileDatabase(), nullptr);
}

TEST_F(ServerOpenTest, ATagFileInAFolderThatCannotBeWrittenIsReadWhateverItsOwnPermission) {
  fs::create_directory(folder_.Path() / "plant");
  const std::string path = folder_.File("plant/plant.ssd");
  {
    tag_file_test::TagFileBuilder builder(path);
    // The builder's scope ends before the permissions change below.
    builder.AddResource("PLC1").AddSymbol("PLC1", "Motor", "DB1,W0").AddLookupTable();
    builder.AddLookupRow("PLC1\\Motor", "_DB1,W0");
  }
  // With mode 0555 the folder cannot be written, so nothing new can be created next to the tag
  // file. Reading must still work whether the file itself is read-only or writable.
  ASSERT_EQ(::chmod(folder_.File("plant").c_str(), 0555), 0);
  for (mode_t mode : {0444, 0666}) {
    // Writes the mode in octal so a failure names the case that failed.
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_EQ(
        test_support::RunUnprivileged([&] {
          tf::ComPtr<ITFEngineer2> server = NewServer();
          if (PutTagFile(server.Get(), path) != S_OK || server->Open() != S_OK) return 2;
          if (Lookup(server.Get(), "PLC1\\MOTOR").first != "_DB1,W0") return 3;
          tf::ComPtr<INSInfo2> names;
          if (server->QueryInterface(IID_INSInfo2, names.PutVoid()) != S_OK) return 4;
          tf::Bstr any(L"*");
          tf::ComPtr<INSEntries> entries;
          LONG count = 0;
          // "*" asks for every entry. At least one must come back.
          if (names->GetNSEntries(any.Get(), NS_ORDER_PLAIN_NAMES | NS_ORDER_BRANCHES | NS_ORDER_LEAVES, *tf::Variant(),
                                  0, entries.Put()) != S_OK ||
              entries->get_Count(&count) != S_OK || count < 1) {
            return 5;
          }
          tf::Bstr motor(L"PLC1\\Motor");
          tf::Variant ids, types, texts;
          if (names->QueryAttributeIDs(motor.Get(), *tf::Variant(), 1, ids.Put(), types.Put(), texts.Put()) != S_OK) {
            return 6;
          }
          // A write fails as on any read-only file: the Lookup Table cannot
          // be replaced, says so, and stays as it was.
          tf::ComPtr<IUpdate2> update;
          if (server->QueryInterface(IID_IUpdate2, update.PutVoid()) != S_OK ||
              update->CreateLookUpTable() != E_DATABASEERROR) {
            return 7;
          }
          // The interfaces taken from the server are released before Close and the new Open.
          names.Reset();
          update.Reset();
          if (server->Close() != S_OK || server->Open() != S_OK) return 8;
          return Lookup(server.Get(), "PLC1\\MOTOR").first == "_DB1,W0" ? 0 : 9;
        }),
        0);
  }
}

// The file is built with the older layout. The first Open adds the EUHi, EULo and Updated columns
// to both tables and creates the cascade relation. A second Open must change neither the schema
// nor a single row.
TEST_F(ServerOpenTest, AnOlderTagFileIsBroughtUpToDateOnceAndASecondOpenChangesNothing) {
  const std::string path = folder_.File("older.ssd");
  {
    tag_file_test::TagFileBuilder builder(path);
    builder.AddOlderResource("PLC1").AddLookupTable();
    builder.AddSymbol("PLC1", "Motor", "DB1,W0").AddSymbol("PLC1", "Pump", "DB1,W2");
    builder.AddMember("PLC1", 1, 1, "DB1").AddMember("PLC1", 2, 2, "Speed");
  }
  // RawSql ends each row with ';', so "0;" means none of the three columns exist yet.
  EXPECT_EQ(Query(path,
                  "SELECT count(*) FROM pragma_table_info('Tag List PLC1') WHERE name IN "
                  "('EUHi','EULo','Updated')"),
            "0;");

  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);

  {
    // The types are read through the engine access layer, as the server itself sees them.
    std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
    std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(path);
    for (const char* table : {"Tag List PLC1", "Structure PLC1"}) {
      EXPECT_EQ(database->Field(table, "EUHi").type, tf::dao::FieldType::kDouble) << table;
      EXPECT_EQ(database->Field(table, "EULo").type, tf::dao::FieldType::kDouble) << table;
      EXPECT_EQ(database->Field(table, "Updated").type, tf::dao::FieldType::kByte) << table;
      // Every existing row holds 0.0 (not null) in both new double columns.
      EXPECT_EQ(Query(path, std::string("SELECT DISTINCT typeof(EUHi), EUHi, typeof(EULo), EULo, typeof(Updated) "
                                        "FROM \"") +
                                table + "\""),
                "real|0.0|real|0.0|null;")
          << table;
    }
    const tf::dao::RelationInfo relation = database->Relation("PLC1 UpdateDeleteCascade1");
    EXPECT_EQ(relation.table, "Structure PLC1");
    EXPECT_EQ(relation.foreign_table, "Bounds PLC1");
    EXPECT_EQ(relation.field, "ID");
    EXPECT_EQ(relation.foreign_field, "ID");
    EXPECT_EQ(relation.attributes, 0x1100);
  }

  // A value written since must survive the next open.
  Exec(path, "UPDATE \"Tag List PLC1\" SET EUHi = 5.5 WHERE \"Symbol Name\" = 'Motor'");
  // The schema version and every row are captured before the second Open. An unchanged
  // schema_version proves that the second Open altered no table.
  const std::string schema = Query(path, "PRAGMA schema_version");
  const std::string rows = Query(path, "SELECT * FROM \"Tag List PLC1\" ORDER BY \"Symbol Name\"");
  ASSERT_EQ(server->Open(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(Query(path, "PRAGMA schema_version"), schema);
  EXPECT_EQ(Query(path, "SELECT * FROM \"Tag List PLC1\" ORDER BY \"Symbol Name\""), rows);
  EXPECT_EQ(Query(path, "SELECT EUHi FROM \"Tag List PLC1\" WHERE \"Symbol Name\" = 'Motor'"), "5.5;");
}

// The Lookup Table is missing, so Open creates it from the symbols and indexes its rows in the
// same call. The stored runtime name gains a braced property suffix. The column order is checked
// afterwards through SQLite itself.
TEST_F(ServerOpenTest, AMissingLookupTableIsCreated) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::TagFileBuilder(path).AddResource("PLC1").AddSymbol("PLC1", "Motor", "DB1,W0");
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  // The new table's rows are indexed by the same open.
  EXPECT_EQ(ServerOf(server.Get()).Index().size(), 1u);
  EXPECT_EQ(Lookup(server.Get(), "PLC1\\MOTOR").first, "_DB1,W0{accessrights:=|band:=0.000000e+00,0.000000e+00}");
  ASSERT_EQ(server->Close(), S_OK);
  EXPECT_EQ(Query(path, "SELECT name FROM pragma_table_info('Lookup Table') ORDER BY cid"),
            "Index;ElementName;AbsoluteAddress;Server;");
}

TEST_F(ServerOpenTest, ALookupTableDroppedByAnotherToolIsMadeAgain) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::TagFileBuilder(path).AddResource("PLC1").AddSymbol("PLC1", "Motor", "DB1,W0");
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  ASSERT_EQ(server->Close(), S_OK);
  // Another tool drops the table while the server has it closed.
  Exec(path, "DROP TABLE \"Lookup Table\"");

  // It is opened twice: the first Open recreates the table, and the second finds it already there.
  // The final query shows one row, so the second Open did not add rows again.
  for (int open = 0; open < 2; ++open) {
    ASSERT_EQ(server->Open(), S_OK) << open;
    EXPECT_TRUE(Indexed(server.Get(), "PLC1\\MOTOR")) << open;
    ASSERT_EQ(server->Close(), S_OK);
  }
  EXPECT_EQ(Query(path, "SELECT ElementName FROM \"Lookup Table\""), "PLC1\\Motor;");
}

TEST_F(ServerOpenTest, FilesThatAreNotTagFilesAreLeftExactlyAsTheyWere) {
  // Two files that are not tag files: an empty file, and a SQLite database of another kind using
  // the delete journal mode.
  const std::string empty = folder_.File("empty.ssd");
  std::ofstream{empty}.close();
  const std::string other = folder_.File("other.db");
  std::ofstream{other}.close();
  Exec(other, "CREATE TABLE Notes(text); INSERT INTO Notes VALUES('kept');");
  ASSERT_EQ(Query(other, "PRAGMA journal_mode"), "delete;");
  // Reads the whole file as bytes so it can be compared exactly before and after.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  tf::ComPtr<ITFEngineer2> server = NewServer();
  for (const std::string& path : {empty, other}) {
    const std::string before = bytes(path);
    ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
    EXPECT_EQ(server->Open(), E_DATABASEERROR) << path;
    // A failed Open must not change a byte, leave a WAL or journal file behind, or switch the
    // journal mode.
    EXPECT_EQ(bytes(path), before) << path;
    EXPECT_FALSE(fs::exists(path + "-wal")) << path;
    EXPECT_FALSE(fs::exists(path + "-journal")) << path;
  }
  EXPECT_EQ(Query(other, "SELECT group_concat(name) FROM sqlite_schema"), "Notes;");
  EXPECT_EQ(Query(other, "PRAGMA journal_mode"), "delete;");
}

// "PLC1\Motor" and "plc1\MOTOR" upper-case to the same key, so the index holds 2 entries. The
// first row's runtime name wins.
TEST_F(ServerOpenTest, AnElementNameListedTwiceKeepsTheRuntimeNameOfTheFirstRow) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\Motor", "_First"}, {"plc1\\MOTOR", "_Second"}, {"PLC1\\Pump", "_P"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  EXPECT_EQ(ServerOf(server.Get()).Index().size(), 2u);
  EXPECT_EQ(Lookup(server.Get(), "PLC1\\MOTOR").first, "_First");
}

// One leading "_" is dropped, and the prefixes are tried in order, with the first match deciding
// the server. For example, "__DB1" becomes "_DB1", which matches neither "DB" nor "D" but does
// match "_D". "_D1" becomes "D1", which fails "DB" but matches "D". A name with no match gets the
// default server name.
TEST_F(ServerOpenTest, TheServerOfARuntimeNameIsTheFirstDistributionRowWhosePrefixItBeginsWith) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {
                                        {"R\\A", "_DB5,W2"},   // one "_" dropped: DB5,W2
                                        {"R\\B", "DB7,X0.1"},  // no "_" to drop
                                        {"R\\C", "_D1"},       // only the shorter prefix
                                        {"R\\D", "__DB1"},     // one "_" dropped only: _DB1
                                        {"R\\E", "_Q1"},       // no prefix
                                        {"R\\F", "_db1"},      // prefixes are case-sensitive
                                        {"R\\G", "_Vext:[CP1|S1]DB5,W2"},
                                    });
  Settings settings;
  settings.distribution.prefixes = {"DB", "D", "_D", "Vext:"};
  settings.distribution.servers = {"SrvDB", "SrvD", "SrvUnderscore", "SrvVext"};
  tf::ComPtr<ITFEngineer2> server = NewServer(settings);
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  const std::pair<const char*, const char*> expected[] = {
      {"R\\A", "SrvDB"},       {"R\\B", "SrvDB"},       {"R\\C", "SrvD"},    {"R\\D", "SrvUnderscore"},
      {"R\\E", "@TessaroNET"}, {"R\\F", "@TessaroNET"}, {"R\\G", "SrvVext"},
  };
  for (const auto& [key, server_name] : expected) EXPECT_EQ(Lookup(server.Get(), key).second, server_name) << key;
}

TEST_F(ServerOpenTest, ATwelfthDistinctServerNameIsServedByTheDefaultServer) {
  const std::string path = folder_.File("plant.ssd");
  Settings settings;
  {
    tag_file_test::TagFileBuilder builder(path);
    builder.AddResource("R").AddLookupTable();
    for (int i = 1; i <= 12; ++i) {
      // Numbers are padded to two digits so that no prefix begins another. Without padding, "P1"
      // would also match "P10,W0" before "P10" was tried.
      const std::string n = std::string(i < 10 ? "0" : "").append(std::to_string(i));
      builder.AddLookupRow("R\\E" + n, "_P" + n + ",W0");
      settings.distribution.prefixes.push_back("P" + n);
      settings.distribution.servers.push_back("Server" + n);
    }
  }
  tf::ComPtr<ITFEngineer2> server = NewServer(settings);
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  // The pool is full after the eleventh name, so the twelfth name is not added.
  EXPECT_EQ(ModuleServerNamePool().Count(), ServerNamePool::kSlots);
  EXPECT_EQ(Lookup(server.Get(), "R\\E11").second, "Server11");
  // The entry keeps its runtime name; only its server becomes the default.
  EXPECT_EQ(Lookup(server.Get(), "R\\E12"), std::make_pair(std::string("_P12,W0"), std::string("@TessaroNET")));
}

// Each Close records one close wait, even when nothing is open. The second Close still succeeds.
TEST_F(ServerOpenTest, CloseTwiceSucceedsBothTimesAndReleasesEverything) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  RecordedWaits().clear();
  EXPECT_EQ(server->Close(), S_OK);
  CTagFileServer2& object = ServerOf(server.Get());
  EXPECT_EQ(object.TagFileDatabase(), nullptr);
  EXPECT_TRUE(object.Index().empty());
  EXPECT_EQ(server->Close(), S_OK);
  EXPECT_EQ(RecordedWaits(), (std::vector<std::chrono::milliseconds>{kCloseWait, kCloseWait}));
  // The path survives closing.
  EXPECT_EQ(GetTagFile(server.Get()), tf::ToUpperUtf8(path));
}

// Opening the already open file raises its open count and rebuilds the index from the rows as they
// now are. The row deleted in between is therefore gone from the index.
TEST_F(ServerOpenTest, OpeningTheOpenTagFileAgainCountsTheOpenAndRebuildsTheIndex) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\A", "_A"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  CTagFileServer2& object = ServerOf(server.Get());
  ASSERT_EQ(object.OpenTagFile(Wide(path).c_str()), S_OK);
  {
    // The row is deleted through a workspace of the test's own while the server still has the file
    // open.
    std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
    std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(path);
    database->Execute("DELETE FROM [Lookup Table] WHERE [ElementName]='PLC1\\A'");
  }
  ASSERT_EQ(object.OpenTagFile(Wide(path).c_str()), S_OK);
  EXPECT_EQ(object.TagFileDatabase()->OpenCount(), 2);
  EXPECT_TRUE(object.Index().empty());

  // ReleaseTagFile closes once per call; the database object stays.
  EXPECT_EQ(object.ReleaseTagFile(), S_OK);
  EXPECT_NE(object.Database(), nullptr);
  EXPECT_EQ(object.ReleaseTagFile(), S_OK);
  ASSERT_NE(object.TagFileDatabase(), nullptr);
  EXPECT_EQ(object.Database(), nullptr);
  EXPECT_EQ(object.TagFileDatabase()->OpenCount(), 0);
  EXPECT_EQ(object.ReleaseTagFile(), S_OK);
  EXPECT_EQ(object.TagFileDatabase()->OpenCount(), 0);
  // A held, closed database opens again.
  ASSERT_EQ(object.OpenTagFile(Wide(path).c_str()), S_OK);
  EXPECT_EQ(object.TagFileDatabase()->OpenCount(), 1);
}

// Only the module name "ovtagsrv" is accepted. "tfserver" fails with E_FAIL and opens nothing. The
// names come back as a zero-based SAFEARRAY of BSTRs in the cursor's order rather than the order
// the resources were added.
TEST_F(ServerOpenTest, OpenTagFileForModuleListsTheResourcesInCursorOrder) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::TagFileBuilder(path).AddResource("PLC2").AddResource("PLC1").AddResource("Ölwerk");
  // A tag file with no resources at all.
  const std::string empty = folder_.File("empty.ssd");
  { const tag_file_test::TagFileBuilder empty_tag_file(empty); }

  tf::ComPtr<ITFEngineer2> server = NewServer();
  CTagFileServer2& object = ServerOf(server.Get());
  tf::Variant names;
  EXPECT_EQ(object.OpenTagFileForModule("tfserver", Wide(path).c_str(), names.Put()), E_FAIL);
  EXPECT_EQ(object.TagFileDatabase(), nullptr);
  EXPECT_EQ(object.OpenTagFileForModule("ovtagsrv", L"", names.Put()), E_INVALIDARG);

  ASSERT_EQ(object.OpenTagFileForModule("ovtagsrv", Wide(path).c_str(), names.Put()), S_OK);
  ASSERT_EQ(names.Type(), VT_ARRAY | VT_BSTR);
  LONG lower = -1;
  LONG upper = -1;
  ASSERT_EQ(SafeArrayGetLBound(names->parray, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(names->parray, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  std::vector<std::string> listed;
  // The upper bound is inclusive, so the loop reads every element.
  for (LONG i = lower; i <= upper; ++i) {
    tf::Bstr name;
    ASSERT_EQ(SafeArrayGetElement(names->parray, &i, name.Put()), S_OK);
    listed.push_back(name.ToUtf8());
  }
  // The cursor's order: by Resource ID.
  EXPECT_EQ(listed, (std::vector<std::string>{"PLC1", "PLC2", "Ölwerk"}));
  ASSERT_EQ(server->Close(), S_OK);

  // No module name is as good as the module's own; no rows give an empty variant.
  ASSERT_EQ(object.OpenTagFileForModule(nullptr, Wide(empty).c_str(), names.Put()), S_OK);
  EXPECT_EQ(names.Type(), VT_EMPTY);
  ASSERT_EQ(server->Close(), S_OK);
  // A null out location is accepted, and the names are then simply not returned.
  EXPECT_EQ(object.OpenTagFileForModule("", Wide(path).c_str(), nullptr), S_OK);
}

}  // namespace
}  // namespace tfs::server_test
