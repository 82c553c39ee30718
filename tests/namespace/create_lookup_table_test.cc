/*
 * Tests how the Lookup Table is built from each resource's Tag List and Structure tables. Each
 * test fills a tag file through the builder and opens it in a new server object. It then
 * regenerates the table and compares the rows with the expected element names, runtime addresses
 * and servers. Symbolic resources give addresses a leading "_", controller resources give them the
 * kVext prefix, and every address ends with an attribute part such as kBand. Later tests damage
 * the file through a separate SQLite connection, then check which resources are left out, which
 * status comes back and when the old table stays.
 */
#include "namespace/create_lookup_table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/tag_file_server.h"
#include "namespace/lookup_table_rows.h"
#include "store/data_types.h"
#include "store/resource_record_set.h"
#include "store/table_names.h"
#include "tests/core/server_fixture.h"
#include "tests/namespace/tag_file_rows.h"
#include "tests/support/raw_sqlite.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using server_test::ServerOf;
using server_test::ServerTest;
using tag_file_rows::Entry;

// Giving this as a resource's path makes it a controller resource; resources added without a path
// are symbolic, as the expected "_" prefixes show.
constexpr const char* kController = "C:\\Programs\\Line2.vxt";
// Access 3, EULo 0, EUHi 100.
const std::string kBand = "{accessrights:=RW|band:=0.000000e+00,1.000000e+02}";
// Starts every controller entry's address, ahead of the symbol's own address.
const std::string kVext = "_Vext:[CP1|S1]";

using tag_file_rows::Member;
using tag_file_rows::Symbol;

// The fixture owns the builder until Open closes it, and then the server object opened on that
// file; Entries, Regenerate and Server need Open to have run.
class CreateLookupTableTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    builder_ = std::make_unique<tag_file_test::TagFileBuilder>(folder_.File("plant.ssd"));
  }
  // The server object goes first, while the builder and the base class's folder still exist.
  void TearDown() override {
    server_.Reset();
    builder_.reset();
    ServerTest::TearDown();
  }

  // Usable only before Open, which closes the builder.
  tf::dao::Database& File() { return builder_->Database(); }
  void AddSymbol(std::string_view resource, const store::TagListRow& row) {
    tag_file_rows::AddSymbol(File(), resource, row);
  }
  void AddMember(std::string_view resource, const store::StructureRow& row) {
    tag_file_rows::AddStructureRow(File(), resource, row);
  }

  // Closes the builder and opens the tag file in a new server object (which
  // makes a missing Lookup Table).
  void Open(const Settings& settings = {}) {
    builder_->Close();
    server_ = NewServer(settings);
    ASSERT_EQ(server_test::PutTagFile(server_.Get(), folder_.File("plant.ssd")), S_OK);
    ASSERT_EQ(server_->Open(), S_OK);
  }
  CTagFileServer2& Server() { return ServerOf(server_.Get()); }
  // Reads through the server's own database, so it shows whatever the last build left, whether
  // that build succeeded or not.
  std::vector<Entry> Entries() { return tag_file_rows::LookupEntries(*Server().Database()); }
  // Returns the rows even when the build fails, which lets tests check that a failed build kept
  // the old table.
  std::vector<Entry> Regenerate(HRESULT expected = S_OK) {
    EXPECT_EQ(Server().CreateLookUpTable(), expected);
    return Entries();
  }
  // Runs SQLite text on the tag file through a connection of its own, as
  // another tool would.
  void ExecElsewhere(const std::string& sql) { EXPECT_EQ(test_support::RawSql(folder_.File("plant.ssd"), sql), ""); }

  std::unique_ptr<tag_file_test::TagFileBuilder> builder_;
  tf::ComPtr<ITFEngineer2> server_;
};

// The same address DB5,W2 gives "_DB5,W2" in the symbolic PLC1 and kVext plus "DB5,W2" in the
// controller PLC2.
TEST_F(CreateLookupTableTest, SymbolsOfASymbolicAndAControllerResource) {
  builder_->AddResource("PLC1").AddResource("PLC2", kController);
  AddSymbol("PLC1", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  store::TagListRow valve = Symbol("VALVE", TYPE_BOOL, "M1.0");
  // Access 0 writes an empty accessrights value, and EUHi 1.0 ends the band at 1.000000e+00
  // instead of 100.
  valve.m_Access = 0;
  valve.m_EUHi = 1.0;
  AddSymbol("PLC1", valve);
  AddSymbol("PLC2", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  Open();

  const std::vector<Entry> expected = {
      {"PLC1\\PUMP", "_DB5,W2" + kBand, "@TessaroNet"},
      {"PLC1\\VALVE", "_M1.0{accessrights:=|band:=0.000000e+00,1.000000e+00}", "@TessaroNet"},
      {"PLC2\\PUMP", kVext + "DB5,W2" + kBand, "@TessaroNet"},
  };
  EXPECT_EQ(Entries(), expected) << "made by the open that found no Lookup Table";
  EXPECT_EQ(Regenerate(), expected);
}

// Structure offsets and sizes count bits relative to the enclosing member, and a member's address
// is its block's DB plus the summed offset: RUN at bit 35 gives byte 4, bit 3, "X4.3".
TEST_F(CreateLookupTableTest, BlockMembersOfAControllerResource) {
  builder_->AddResource("PLC2", kController);
  // Tag List order: AAA (no Structure rows), MOTOR, NOBLOCK (no Structure
  // rows), PUMPDB, ZSYM.
  AddSymbol("PLC2", Symbol("AAA", kDataTypeDb, "DB1", "DB1"));
  // MOTOR's members use DB10, not the "IGNORED" address, as the expected entries show.
  AddSymbol("PLC2", Symbol("MOTOR", kDataTypeDb, "IGNORED", "DB10"));
  // Like AAA, NOBLOCK has no Structure rows and writes no entry; ZSYM, a plain symbol, is still
  // written.
  AddSymbol("PLC2", Symbol("NOBLOCK", TYPE_STRUCT, "DB2", "FB2"));
  AddSymbol("PLC2", Symbol("PUMPDB", TYPE_STRUCT, "DB20", "FB3"));
  AddSymbol("PLC2", Symbol("ZSYM", TYPE_WORD, "MW2"));

  AddMember("PLC2", Member(1, 1, "MOTOR", TYPE_BLOCK, 0, 0, 0, "---"));
  AddMember("PLC2", Member(2, 2, "RUN", TYPE_BOOL, 1, 35));
  AddMember("PLC2", Member(3, 2, "NAME", TYPE_STRING, 256, 64));
  // The bounds rows for ID 4 give 0..1 and 1..3, so 2 × 3 = 6 elements of 8 bytes: "B0,48".
  AddMember("PLC2", Member(4, 2, "STAMPS", TYPE_DT, 64, 0, 2));
  // One dimension 0..9 gives 10 words from byte 2: "W2,10".
  AddMember("PLC2", Member(5, 2, "COUNTS", TYPE_WORD, 16, 16, 1));
  AddMember("PLC2", Member(6, 2, "S", TYPE_STRUCT, 64, 32));
  AddMember("PLC2", Member(7, 3, "MEMBER", TYPE_BYTE, 8, 8));
  AddMember("PLC2", Member(8, 3, "INNER", TYPE_STRUCT, 16, 16));
  AddMember("PLC2", Member(9, 4, "DEEP", TYPE_WORD, 16, 8));
  AddMember("PLC2", Member(10, 2, "AFTER", TYPE_INT, 16, 48));
  AddMember("PLC2", Member(11, 2, "LINK", TYPE_SYMBOL, 0, 0, 0, "MW20"));
  AddMember("PLC2", Member(12, 2, "ODD", 30, 8, 0, 0, "MB1"));
  AddMember("PLC2", Member(13, 1, "PUMPDB", TYPE_BLOCK, 0, 0, 0, "---"));
  AddMember("PLC2", Member(14, 2, "SPEED", TYPE_REAL, 32, 32));
  AddMember("PLC2", Member(15, 2, "ARR", TYPE_STRUCT, 8, 0, 1));
  AddMember("PLC2", Member(16, 3, "X", TYPE_BOOL, 1, 1));
  tag_file_rows::AddBounds(File(), "PLC2", 4, 1, 0, 1);
  tag_file_rows::AddBounds(File(), "PLC2", 4, 2, 1, 3);
  tag_file_rows::AddBounds(File(), "PLC2", 5, 1, 0, 9);
  tag_file_rows::AddBounds(File(), "PLC2", 15, 1, 1, 4);
  Open();

  const std::vector<Entry> expected = {
      {"PLC2\\MOTOR\\RUN", kVext + "DB10,X4.3" + kBand, "@TessaroNet"},
      {"PLC2\\MOTOR\\NAME", kVext + "DB10,STRING8.254" + kBand, "@TessaroNet"},
      {"PLC2\\MOTOR\\STAMPS", kVext + "DB10,B0,48" + kBand, "@TessaroNet"},
      {"PLC2\\MOTOR\\COUNTS", kVext + "DB10,W2,10" + kBand, "@TessaroNet"},
      {"PLC2\\MOTOR\\S\\MEMBER", kVext + "DB10,B5" + kBand, "@TessaroNet"},       // (32 + 8) / 8
      {"PLC2\\MOTOR\\S\\INNER\\DEEP", kVext + "DB10,W7" + kBand, "@TessaroNet"},  // (32 + 16 + 8) / 8
      {"PLC2\\MOTOR\\AFTER", kVext + "DB10,INT6" + kBand, "@TessaroNet"},
      // A member standing for a symbol has no token: its own address.
      {"PLC2\\MOTOR\\LINK", kVext + "MW20" + kBand, "@TessaroNet"},
      // ODD (code 30, no token) writes no entry.
      {"PLC2\\PUMPDB\\SPEED", kVext + "DB20,REAL4" + kBand, "@TessaroNet"},
      // A structured array member is not expanded into elements.
      {"PLC2\\PUMPDB\\ARR\\X", kVext + "DB20,X0.1" + kBand, "@TessaroNet"},
      {"PLC2\\ZSYM", kVext + "MW2" + kBand, "@TessaroNet"},
  };
  EXPECT_EQ(Regenerate(), expected);
}

// Z sits two levels below S with no level 3 between, yet still adds S's 8 bits (8 + 3 = 11,
// "X1.3"). TAIL, back at level 2, adds only its own 16 bits ("B2").
TEST_F(CreateLookupTableTest, LevelsThatJumpUnwindOnlyWhatWasEntered) {
  builder_->AddResource("PLC2", kController);
  AddSymbol("PLC2", Symbol("BLK", kDataTypeDb, "", "DB4"));
  AddMember("PLC2", Member(1, 1, "BLK", TYPE_BLOCK, 0, 0));
  AddMember("PLC2", Member(2, 2, "S", TYPE_STRUCT, 16, 8));
  AddMember("PLC2", Member(3, 4, "Z", TYPE_BOOL, 1, 3));  // two levels below S
  AddMember("PLC2", Member(4, 2, "TAIL", TYPE_BYTE, 8, 16));
  Open();

  const std::vector<Entry> expected = {
      {"PLC2\\BLK\\S\\Z", kVext + "DB4,X1.3" + kBand, "@TessaroNet"},
      {"PLC2\\BLK\\TAIL", kVext + "DB4,B2" + kBand, "@TessaroNet"},
  };
  EXPECT_EQ(Regenerate(), expected);
}

// In a symbolic resource, member addresses come from the Address column rather than from offsets.
// Each entry's server is the one paired with the first distribution prefix its probe starts with.
TEST_F(CreateLookupTableTest, SymbolicBlockMembersUseTheirAddressAndServersComeFromTheDistributionTable) {
  builder_->AddResource("PLC1").AddResource("PLC2", kController);
  AddSymbol("PLC1", Symbol("MERKER", TYPE_WORD, "MW4"));
  AddSymbol("PLC1", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  AddSymbol("PLC1", Symbol("TANK", kDataTypeDb, "DB3", "DB3"));
  AddMember("PLC1", Member(1, 1, "TANK", TYPE_BLOCK, 0, 0, 0, "---"));
  // The dimension needs no bounds rows, because only the Address column is used.
  AddMember("PLC1", Member(2, 2, "LEVEL", TYPE_WORD, 16, 0, 1, "DB3.DBW0"));  // no bounds rows needed
  AddMember("PLC1", Member(3, 2, "S", TYPE_STRUCT, 8, 16, 0, "---"));
  AddMember("PLC1", Member(4, 3, "X", TYPE_BOOL, 1, 1, 0, "DB3.DBX2.1"));
  AddMember("PLC1", Member(5, 2, "ODD", 30, 8, 24));
  AddSymbol("PLC2", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  Settings settings;
  // Prefixes and servers pair by position. "MW4" matches "MW", whose empty server reads back as
  // "<null>", and "DB3.DBW0" matches none and keeps the default. "Never" is passed over because
  // the probe "Vext:" does not start with "Vext:[".
  settings.distribution.prefixes = {"Vext:[", "DB5", "MW", "DB3.DBX", "Vext:"};
  settings.distribution.servers = {"Never", "OPC.Blocks", "", "OPC.Bits", "OPC.Controllers"};
  Open(settings);

  const std::vector<Entry> expected = {
      {"PLC1\\MERKER", "_MW4" + kBand, "<null>"},
      {"PLC1\\PUMP", "_DB5,W2" + kBand, "OPC.Blocks"},
      {"PLC1\\TANK\\LEVEL", "_DB3.DBW0" + kBand, "@TessaroNet"},
      {"PLC1\\TANK\\S\\X", "_DB3.DBX2.1" + kBand, "OPC.Bits"},
      // A symbolic resource writes every elementary member with its Address column.
      {"PLC1\\TANK\\ODD", "_" + kBand, "@TessaroNet"},
      // The probe of a controller's entry is "Vext:", never its address.
      {"PLC2\\PUMP", kVext + "DB5,W2" + kBand, "OPC.Controllers"},
  };
  EXPECT_EQ(Regenerate(), expected);
}

// With no resources the build succeeds with no rows, and the table's definition still exists.
TEST_F(CreateLookupTableTest, NoResourcesLeaveAnEmptyTable) {
  Open();
  EXPECT_TRUE(Regenerate().empty());
  EXPECT_NO_THROW(Server().Database()->TableDef(store::kLookupTableName));
}

// The open keeps an existing table untouched. Each build replaces all rows, so two builds in a row
// give one entry, not duplicates.
TEST_F(CreateLookupTableTest, RegenerationReplacesTheWholeTable) {
  builder_->AddResource("PLC1").AddLookupTable().AddLookupRow("OLD\\ROW", "_OLD", "Server");
  AddSymbol("PLC1", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  Open();
  ASSERT_EQ(Entries(), (std::vector<Entry>{{"OLD\\ROW", "_OLD", "Server"}})) << "an existing table is kept by the open";

  const std::vector<Entry> expected = {{"PLC1\\PUMP", "_DB5,W2" + kBand, "@TessaroNet"}};
  EXPECT_EQ(Regenerate(), expected);
  EXPECT_EQ(Regenerate(), expected);
}

// The table is filled before its ElementName index is built; the index is
// there (and serves the search by element name) after every outcome: a
// whole build, one that left a resource out, one that kept the old table.
TEST_F(CreateLookupTableTest, TheElementNameIndexServesTheSearchAfterEveryOutcome) {
  // The cases run in order and their damage adds up; by the third case both Tag Lists are gone.
  builder_->AddResource("PLC1").AddResource("PLC2");
  AddSymbol("PLC1", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  AddSymbol("PLC2", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  Open();
  // The plan text names the index when SQLite would search through it.
  const std::string plan_query = "EXPLAIN QUERY PLAN SELECT * FROM \"Lookup Table\" WHERE ElementName = 'PLC1\\PUMP'";
  const auto search_uses_index = [&] {
    return test_support::RawSql(folder_.File("plant.ssd"), plan_query).find("__tf_x:Lookup Table:ElementName") !=
           std::string::npos;
  };
  struct Case {
    const char* damage;  // done before the build, by another tool
    HRESULT status;
    std::size_t entries;
  };
  const Case cases[] = {
      {"", S_OK, 2},
      {"DROP TABLE \"Tag List PLC2\"", S_FALSE, 1},
      // No resource left to read: the old table stays.
      {"DROP TABLE \"Tag List PLC1\"", E_DATABASEERROR, 1},
  };
  for (const Case& c : cases) {
    // The first case runs no SQL.
    if (*c.damage != '\0') ExecElsewhere(c.damage);
    EXPECT_EQ(Regenerate(c.status).size(), c.entries) << c.damage;
    EXPECT_TRUE(search_uses_index()) << c.damage;
    EXPECT_TRUE(LookupTableHolds(Server().Database(), "PLC1\\PUMP")) << c.damage;
  }
}

// PLC3 holds a plain symbol and a block, so a broken Structure table also drops its readable PUMP.
TEST_F(CreateLookupTableTest, ResourcesWhoseTablesCannotBeReadAreLeftOutAndReported) {
  builder_->AddResource("PLC1").AddResource("PLC2", kController).AddResource("PLC3");
  AddSymbol("PLC1", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  AddSymbol("PLC2", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  AddSymbol("PLC3", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  AddSymbol("PLC3", Symbol("BLK", kDataTypeDb, "DB4", "DB4"));
  AddMember("PLC3", Member(1, 1, "BLK", TYPE_BLOCK, 0, 0));
  AddMember("PLC3", Member(2, 2, "X", TYPE_BOOL, 1, 0));
  Open();
  const Entry plc1{"PLC1\\PUMP", "_DB5,W2" + kBand, "@TessaroNet"};
  const Entry plc2{"PLC2\\PUMP", kVext + "DB5,W2" + kBand, "@TessaroNet"};
  ASSERT_EQ(Entries().size(), 4u);

  // Damage done outside the system, one resource at a time; the other
  // resources' entries are all built, and none of the damaged one's (its
  // plain symbols were readable, but half a resource would serve some of
  // its names and not others).
  struct Case {
    const char* damage;
    std::vector<Entry> left;
  };
  // Damage adds up: PLC3 stays out, so dropping PLC1's Tag List leaves only PLC2.
  const Case cases[] = {
      {"ALTER TABLE \"Structure PLC3\" RENAME COLUMN \"Symbol Name\" TO Name", {plc1, plc2}},
      {"DROP TABLE \"Tag List PLC1\"", {plc2}},
  };
  for (const Case& c : cases) {
    ExecElsewhere(c.damage);
    EXPECT_EQ(Regenerate(S_FALSE), c.left) << c.damage;
  }
  // No resource left to read: the old table stays as it was.
  ExecElsewhere("DROP TABLE \"Tag List PLC2\"");
  // The table keeps the one PLC2 row from the last build that succeeded.
  EXPECT_EQ(Regenerate(E_DATABASEERROR), (std::vector<Entry>{plc2}));
}

// Without the Resource table no resource can be listed, so the build fails and the rows stay as
// they were.
TEST_F(CreateLookupTableTest, AResourceTableThatCannotBeReadLeavesTheOldTable) {
  builder_->AddResource("PLC1");
  AddSymbol("PLC1", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  Open();
  const std::vector<Entry> before = Entries();
  ASSERT_EQ(before.size(), 1u);
  ExecElsewhere("DROP TABLE Resource");
  EXPECT_EQ(Regenerate(E_DATABASEERROR), before);
}

// The address change comes first, so only a build that runs can show it, as DB6,W4 in the last
// check.
TEST_F(CreateLookupTableTest, AWriterHoldingTheLockPastTheWaitLeavesTheOldTableAndFails) {
  builder_->AddResource("PLC1");
  AddSymbol("PLC1", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  Open();
  const std::vector<Entry> before = Entries();
  ExecElsewhere("UPDATE \"Tag List PLC1\" SET Address = 'DB6,W4'");

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(folder_.File("plant.ssd").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's reserved lock, which blocks other writers until COMMIT.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The second argument bounds the wait for the lock; 200 ms pass while the other connection still
  // holds it.
  EXPECT_EQ(tfs::CreateLookUpTable(Server().Session(), std::chrono::milliseconds(200)), E_DATABASEERROR);
  EXPECT_EQ(Entries(), before) << "neither appended to nor emptied";

  // A writer that lets go within the wait only delays the build.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  EXPECT_EQ(tfs::CreateLookUpTable(Server().Session(), std::chrono::seconds(20)), S_OK);
  release.join();
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"PLC1\\PUMP", "_DB6,W4" + kBand, "@TessaroNet"}}));
}

// A "]" in the ID would end the bracketed table name, so this resource is passed over and reported
// with S_FALSE while PLC2 is built.
TEST_F(CreateLookupTableTest, AResourceIdThatCannotStandInBracketsIsPassedOver) {
  builder_->AddResource("PLC2");
  {
    tf::dao::OperationScope scope(&File());
    CResourceRecordSet resources(&File());
    resources.Open();
    resources.AddNew();
    resources.m_ResourceID = "PLC1] WHERE 1=1";
    resources.m_VextPath = "<Symbolic>";
    resources.Update();
  }
  AddSymbol("PLC2", Symbol("PUMP", TYPE_WORD, "DB5,W2"));
  Open();
  EXPECT_EQ(Regenerate(S_FALSE), (std::vector<Entry>{{"PLC2\\PUMP", "_DB5,W2" + kBand, "@TessaroNet"}}));
}

// With no tag file opened, each step of the update cycle returns S_OK, including DeleteRelicts
// with a null resource.
TEST_F(CreateLookupTableTest, WithoutATagFileTheCycleDoesNothing) {
  builder_->Close();
  server_ = NewServer();
  CTagFileServer2& server = Server();
  EXPECT_EQ(server.ClearUpdateFlags(), S_OK);
  tf::Bstr resource(L"PLC1");
  EXPECT_EQ(server.DeleteRelicts(resource.Get()), S_OK);
  EXPECT_EQ(server.DeleteRelicts(nullptr), S_OK);
  EXPECT_EQ(server.CreateLookUpTable(), S_OK);
}

}  // namespace

}  // namespace tfs
