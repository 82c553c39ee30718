// tagfile props and insert: attributes of one element read and written in one
// call each (GetProperties, PutProperties) and elements inserted with their
// attributes through a block's interface (InsertSymbol), checked through the
// commands' --json and through SQLite.
#include <gmock/gmock.h>

#include "tests/support/raw_sqlite.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs raw SQL on the tag file outside tagfile. From the expectations below, rows come back each
// ending in ';', with columns joined by '|' and NULL spelled out. A statement that yields no rows
// gives "", which SetUp asserts.
std::string Sqlite(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }

// Snapshot of every table of both resources, compared before and after the failing commands. ORDER
// BY 1 keeps the row order the same between two snapshots of an unchanged file.
std::string TableState(const std::string& path) {
  std::string state;
  for (const char* resource : {"PLC1", "PLC2"}) {
    for (const char* table : {"Tag List", "Structure", "Bounds", "Block"}) {
      state += Sqlite(path, std::string("SELECT * FROM [") + table + " " + resource + "] ORDER BY 1") + "\n";
    }
  }
  return state;
}

class TagfilePropsTest : public TagfileTest {
 protected:
  void SetUp() override {
    TagfileTest::SetUp();
    // SetUp runs before each test, so every test starts from a fresh small file and no writes
    // carry over. The SQL below reshapes that file into the tree the cases rely on.
    path_ = BuildSmallTagFile();
    // Motor a WORD; DB1 a block of PLC1 whose tree is DB1 with the member
    // Speed (offset 0) and, behind it, Level (offset 32).
    ASSERT_EQ(Sqlite(path_,
                     "UPDATE [Tag List PLC1] SET [Data Type] = 4 WHERE [Symbol Name] = 'Motor';"
                     "INSERT INTO [Block PLC1] ([Block Type], [Symbol Name]) VALUES ('DB1', 'DB1');"
                     "UPDATE [Structure PLC1] SET [Data Type] = 64, [Block Type] = 'DB1' WHERE [ID] = 1;"
                     "UPDATE [Structure PLC1] SET [Data Type] = 5, [Block Type] = 'T1' WHERE [ID] = 2;"
                     "INSERT INTO [Structure PLC1] ([ID], [Level], [Symbol Name], [Data Type], [Size], [Offset],"
                     " [Array Dims], [Access], [Visible]) VALUES (3, 2, 'Level', 5, 16, 32, 0, 3, 2);"),
              "");
  }

  // Runs a command with --json and expects success with nothing on standard error. It uses EXPECT
  // rather than ASSERT, so a failed run still has its output parsed and later checks still report.
  nlohmann::json Json(const std::vector<std::string>& args) {
    const CommandResult result = RunJson(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return ParseJson(result.out);
  }

  // {"id": value} of a props read's attributes, and {"id": error}.
  static nlohmann::json Values(const nlohmann::json& document) {
    nlohmann::json values = nlohmann::json::object();
    // A document without "attributes", such as an error report, gives an empty object. Ids become
    // string keys because JSON object keys are strings, and an attribute lacking "id" lands under
    // "0".
    for (const nlohmann::json& attribute : document.value("attributes", nlohmann::json::array())) {
      values[std::to_string(attribute.value("id", 0))] = attribute["value"];
    }
    return values;
  }
  static nlohmann::json Errors(const nlohmann::json& document) {
    nlohmann::json errors = nlohmann::json::object();
    for (const nlohmann::json& attribute : document.value("attributes", nlohmann::json::array())) {
      errors[std::to_string(attribute.value("id", 0))] = attribute["error"];
    }
    return errors;
  }

  std::string path_;
};

TEST_F(TagfilePropsTest, PropsReadsTheAttributesNamedWithTheirErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    nlohmann::json values;
    nlohmann::json errors;
  };
  // Ids may be given as names in any case or as numbers, mapped as address→5000, EUHI→102,
  // datatype→1, blocktype→5003, size→5007, offset→5008, timestamp→4. An id the element lacks still
  // appears, with value null and error 1; the others carry error 0.
  const Case cases[] = {
      {"PLC1\\Motor",
       {"address", "7", "EUHI", "datatype"},
       {{"5000", "DB1,W0"}, {"7", nullptr}, {"102", 100.0}, {"1", 4}},
       {{"5000", 0}, {"7", 1}, {"102", 0}, {"1", 0}}},
      // A symbol has no Block Type to read, a member no Time Stamp.
      {"PLC1\\Motor", {"blocktype", "size"}, {{"5003", nullptr}, {"5007", nullptr}}, {{"5003", 1}, {"5007", 1}}},
      {"PLC1.DB1.Speed",
       {"blocktype", "timestamp", "offset", "5007"},
       {{"5003", "T1"}, {"4", nullptr}, {"5008", 0}, {"5007", 16}},
       {{"5003", 0}, {"4", 1}, {"5008", 0}, {"5007", 0}}},
  };
  for (const Case& c : cases) {
    // Builds "props FILE NAME ID...", one id per word after the element name.
    std::vector<std::string> args = {"props", path_, c.name};
    args.insert(args.end(), c.ids.begin(), c.ids.end());
    const nlohmann::json document = Json(args);
    EXPECT_EQ(Values(document), c.values) << c.name;
    EXPECT_EQ(Errors(document), c.errors) << c.name;
  }
}

TEST_F(TagfilePropsTest, PropsWithoutIdentifiersShowsWhatTheElementHas) {
  const nlohmann::json symbol = Json({"props", path_, "PLC1\\O'Brien"});
  EXPECT_EQ(At(symbol, "/name"), "PLC1\\O'Brien");
  nlohmann::json ids = nlohmann::json::array();
  for (const nlohmann::json& attribute : symbol["attributes"]) ids.push_back(attribute["id"]);
  // With no ids, props lists every attribute the element has in ascending id order. Here a symbol
  // has eight, with the Time Stamp (4) but no block fields.
  EXPECT_EQ(ids, nlohmann::json({1, 4, 5, 102, 103, 5000, 5001, 5002}));
  const nlohmann::json member = Json({"props", path_, "PLC1\\DB1\\Level"});
  ids = nlohmann::json::array();
  for (const nlohmann::json& attribute : member["attributes"]) ids.push_back(attribute["id"]);
  // A member has ten: no Time Stamp, but Block Type, Size and Offset. Level's offset of 32 is the
  // one SetUp inserted.
  EXPECT_EQ(ids, nlohmann::json({1, 5, 102, 103, 5000, 5001, 5002, 5003, 5007, 5008}));
  EXPECT_EQ(Values(member)["5008"], 32);

  // Plain output follows each coded value with its meaning. O'Brien's data type 5 shows as "5
  // (INT)", access 2 as "2 (r)" and visible 2 as "2 (yes)". Attribute 7 gets its error text
  // instead of a value.
  const CommandResult plain = RunTagfile({"props", path_, "PLC1\\O'Brien", "datatype", "access", "visible", "7"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_THAT(plain.out, HasSubstr("5 (INT)"));
  EXPECT_THAT(plain.out, HasSubstr("2 (r)"));
  EXPECT_THAT(plain.out, HasSubstr("2 (yes)"));
  EXPECT_THAT(plain.out, HasSubstr("1 none for this element"));
}

TEST_F(TagfilePropsTest, SetThenGetGivesBackWhatWasWritten) {
  struct Case {
    const char* name;
    const char* set;
    const char* id;
    nlohmann::json value;
  };
  // Each text after '=' is converted to the stored type: access=w gives 1, visible=no gives 1,
  // datatype=DINT gives 7, and eulo=-7 becomes the double -7.0. Reading back in a separate call
  // shows the value came from the file.
  const Case cases[] = {
      {"PLC1\\Motor", "address=MW4", "5000", "MW4"},
      {"PLC1\\Motor", "euhi=50.5", "102", 50.5},
      {"PLC1\\Motor", "access=w", "5", 1},
      {"PLC1\\Motor", "visible=no", "5002", 1},
      {"PLC1\\Motor", "connection=PN 1", "5001", "PN 1"},
      {"PLC1\\Motor", "timestamp=2026-12-16T09:30:00", "4", "2026-12-16T09:30:00"},
      {"PLC1\\O'Brien", "datatype=DINT", "1", 7},
      {"PLC1\\DB1\\Speed", "size=32", "5007", 32},
      {"PLC1\\DB1\\Speed", "offset=8", "5008", 8},
      {"PLC1\\DB1\\Speed", "blocktype=T2", "5003", "T2"},
      {"PLC1\\DB1\\Speed", "eulo=-7", "103", -7.0},
  };
  for (const Case& c : cases) {
    const nlohmann::json written = Json({"props", path_, c.name, "--set", c.set});
    EXPECT_EQ(At(written, "/status"), "S_OK") << c.set;
    EXPECT_EQ(At(written, "/attributes/0/error"), 0) << c.set;
    EXPECT_EQ(Values(Json({"props", path_, c.name, c.id}))[c.id], c.value) << c.name << " " << c.set;
  }
  // Several in one call, as words after one --set and as repeated options.
  Json({"props", path_, "PLC1\\Motor", "--set", "address=MW6", "access=rw", "--set", "euhi=70"});
  EXPECT_EQ(Sqlite(path_, "SELECT [Address], [Access], [EUHi] FROM [Tag List PLC1] WHERE [Symbol Name] = 'Motor'"),
            "MW6|3|70.0;");
}

TEST_F(TagfilePropsTest, InsertedElementsReadBackThroughProps) {
  // PLC1 already has the block DB1, so the insert reports that block and blockForTheCall is false.
  const nlohmann::json symbol =
      Json({"insert", path_, "PLC1\\Pump", "--set", "address=MW8", "datatype=INT", "access=r"});
  EXPECT_EQ(At(symbol, "/status"), "S_OK");
  EXPECT_EQ(At(symbol, "/block"), "DB1");
  EXPECT_EQ(At(symbol, "/blockForTheCall"), false);
  EXPECT_EQ(Values(Json({"props", path_, "PLC1\\Pump", "address", "datatype", "access"})),
            nlohmann::json({{"5000", "MW8"}, {"1", 5}, {"5", 2}}));

  // Between Speed (offset 0) and Level (offset 32): Level moves up one ID.
  Json({"insert", path_, "PLC1\\DB1\\Flow", "--set", "datatype=REAL", "offset=16", "size=32", "lowbounds=0,1",
        "highbounds=9,3"});
  // Flow's Array Dims counts its two bounds pairs. Speed keeps NULL and Level keeps 0, as SetUp
  // left them.
  EXPECT_EQ(Sqlite(path_, "SELECT [ID], [Symbol Name], [Level], [Array Dims] FROM [Structure PLC1] ORDER BY [ID]"),
            "1|DB1|1|NULL;2|Speed|2|NULL;3|Flow|2|2;4|Level|2|0;");
  // Each Bounds row is ID|dimension|low|high. For example, dimension 2 of Flow pairs lowbounds'
  // second word 1 with highbounds' 3.
  EXPECT_EQ(Sqlite(path_, "SELECT * FROM [Bounds PLC1] ORDER BY [Dimension]"), "3|1|0|9;3|2|1|3;");
  EXPECT_EQ(Values(Json({"props", path_, "PLC1\\DB1\\Flow", "datatype", "offset", "size"})),
            nlohmann::json({{"1", 8}, {"5008", 16}, {"5007", 32}}));
}

TEST_F(TagfilePropsTest, InsertIntoAResourceWithoutBlocksLeavesNoBlockBehind) {
  const nlohmann::json inserted = Json({"insert", path_, "PLC2\\Valve", "--set", "address=Q0.1", "visible=yes"});
  EXPECT_EQ(At(inserted, "/status"), "S_OK");
  // PLC2 has no block, so one is made for the call (blockForTheCall true). The empty Block and
  // Structure tables checked below show that nothing of it stays.
  EXPECT_EQ(At(inserted, "/blockForTheCall"), true);
  EXPECT_EQ(Values(Json({"props", path_, "PLC2\\Valve", "address", "visible"})),
            nlohmann::json({{"5000", "Q0.1"}, {"5002", 2}}));
  EXPECT_EQ(Sqlite(path_, "SELECT COUNT(*) FROM [Block PLC2]"), "0;");
  EXPECT_EQ(Sqlite(path_, "SELECT COUNT(*) FROM [Structure PLC2]"), "0;");
}

TEST_F(TagfilePropsTest, BadInputIsNamedAndWritesNothing) {
  const std::string before = TableState(path_);
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string message;
  };
  // Exit status 2 marks argument errors, named in tagfile's own words. Status 1 marks a failing
  // call on the file, reported with its status name such as E_ENTRYNOTFOUND. Doubling the
  // separator in "PLC1\\\\Motor" is a lexical error, not a missing element.
  const Case cases[] = {
      {{"props", path_, "PLC1\\Motor", "colour"}, 2, "unknown attribute 'colour'"},
      {{"props", path_, "PLC1\\Motor", "--set", "colour=red"}, 2, "unknown attribute 'colour'"},
      {{"props", path_, "PLC1\\Motor", "--set", "euhi=high"}, 2, "--set euhi needs a number"},
      {{"props", path_, "PLC1\\Motor", "--set", "datatype=FLOAT"}, 2, "--set datatype takes a data type"},
      {{"props", path_, "PLC1\\Motor", "--set", "access=all"}, 2, "--set access takes"},
      {{"props", path_, "PLC1\\Motor", "--set", "timestamp=yesterday"}, 2, "--set timestamp takes a date"},
      {{"props", path_, "PLC1\\DB1\\Speed", "--set", "lowbounds=0,x"}, 2, "--set lowbounds takes whole numbers"},
      {{"props", path_, "PLC1\\Motor", "--set", "size=1.5"}, 2, "--set size takes a whole number"},
      {{"props", path_, "PLC1\\Motor", "--set", "address"}, 2, "--set needs ID=VALUE, not 'address'"},
      {{"props", path_, "PLC1\\Motor", "--set", "7=1"}, 2, "cannot type a value for the attribute 7"},
      {{"props", path_, "PLC1\\Motor", "address", "--set", "address=MW2"}, 2, "not both"},
      {{"props", path_}, 2, "missing arguments"},
      {{"insert", path_, "PLC1", "--set", "address=MW2"}, 2, "names an element below its resource"},
      {{"insert", path_, "PLC1\\Pump", "--set", "offset=-x"}, 2, "--set offset takes a whole number"},
      {{"props", path_, "PLC1\\Nothing"}, 1, "cannot read the attributes of PLC1\\Nothing: E_ENTRYNOTFOUND"},
      {{"props", path_, "PLC1\\DB1\\Nothing", "--set", "address=MW2"},
       1,
       "cannot write the attributes of PLC1\\DB1\\Nothing: E_ENTRYNOTFOUND"},
      {{"props", path_, "PLC1\\\\Motor"}, 1, "E_INVALIDITEMLEXICAL"},
      {{"insert", path_, "PLC9\\Pump"}, 1, "no resource PLC9 in"},
      {{"insert", path_, "PLC1\\Nothing\\Pump", "--set", "offset=0"}, 1, "cannot insert PLC1\\Nothing\\Pump"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunTagfile(c.args);
    // For long argument lists the label is the element name and the last argument, which is
    // usually the bad one. Otherwise it is the command.
    const std::string label = c.args.size() > 3 ? c.args[2] + " " + c.args.back() : c.args[0];
    EXPECT_EQ(result.exit_status, c.exit_status) << label << "\n" << result.err;
    EXPECT_THAT(result.err, StartsWith("tagfile: ")) << label;
    EXPECT_THAT(result.err, HasSubstr(c.message)) << label;
  }
  // None of the cases may change any table, including those rejected only by a failing call.
  EXPECT_EQ(TableState(path_), before);
}

TEST_F(TagfilePropsTest, JsonReportsHoldTheAttributesAndTheStatus) {
  // A read document has file, name and attributes only. Each attribute carries its id, its name
  // (null when unknown), its value and its error.
  EXPECT_EQ(Json({"props", path_, "PLC1\\Motor", "address", "7"}),
            nlohmann::json({{"file", path_},
                            {"name", "PLC1\\Motor"},
                            {"attributes",
                             {{{"id", 5000}, {"name", "address"}, {"value", "DB1,W0"}, {"error", 0}},
                              {{"id", 7}, {"name", nullptr}, {"value", nullptr}, {"error", 1}}}}}));
  // A write adds status, and code as an eight-digit hex string. It echoes the written attribute
  // with the value as stored, access r as 2.
  EXPECT_EQ(Json({"props", path_, "PLC1\\DB1\\Speed", "--set", "access=r"}),
            nlohmann::json({{"file", path_},
                            {"name", "PLC1\\DB1\\Speed"},
                            {"status", "S_OK"},
                            {"code", "0x00000000"},
                            {"attributes", {{{"id", 5}, {"name", "access"}, {"value", 2}, {"error", 0}}}}}));

  // A status that fails after the attributes were taken: their codes and the
  // error in one document.
  const CommandResult incomplete = RunJson({"props", path_, "PLC1\\DB1\\Speed", "--set", "lowbounds=0", "size=8"});
  EXPECT_EQ(incomplete.exit_status, 1);
  const nlohmann::json document = ParseJson(incomplete.out);
  EXPECT_EQ(At(document, "/status"), "E_BOUNDSINCOMPLETE");
  EXPECT_EQ(At(document, "/attributes/0/value"), nlohmann::json::array({0}));
  EXPECT_EQ(At(document, "/attributes/1/error"), 0);
  EXPECT_EQ(At(document, "/error/status"), "E_BOUNDSINCOMPLETE");
  EXPECT_EQ(At(document, "/error/code"), "0xC0040218");

  // A missing element is also reported on standard output as JSON, under /error/status.
  const CommandResult missing = RunJson({"props", path_, "PLC1\\Nothing"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(At(ParseJson(missing.out), "/error/status"), "E_ENTRYNOTFOUND");
}

}  // namespace
}  // namespace tagfile_test
