// tagfile export on a small tag file made through the tool's own commands:
// the description in both formats, one resource, and the failures, which
// leave no output behind.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/raw_sqlite.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

namespace fs = std::filesystem;

// The whole file as bytes; a file that cannot be opened reads as an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TagfileExportTest : public TagfileTest {
 protected:
  // The file is built only through tagfile commands, each needing earlier ones. Resources come
  // before their symbols, and the symbol Line before block DB10, which names it by --tag-name.
  // Members come after their block: level 2 sits right under it, and Speed at level 3 falls under
  // Pumps, the level-2 member before it.
  void SetUp() override {
    TagfileTest::SetUp();
    path_ = folder_.File("plant.ssd");
    const std::vector<std::vector<std::string>> commands = {
        {"create", path_},
        {"resource", "add", path_, "PLC1", "--connection", "PN1", "--connection", "PN2"},
        {"resource", "add", path_, "PLC2", "--vext-path", "/programs/line2.vext", "--dcom-address", "host2",
         "--instance", "CPU2"},
        {"symbol", "add", path_, "PLC1", "Motor", "--address", "DB1,W0", "--type", "WORD", "--access", "rw",
         "--visible", "yes", "--connection", "PN1", "--eu-hi", "100", "--eu-lo", "-5.5"},
        {"symbol", "add", path_, "PLC1", "Say \"hi\"", "--address", "MW10", "--type", "INT", "--access", "r",
         "--visible", "no", "--source", "edited"},
        {"symbol", "add", path_, "PLC1", "Line", "--address", "DB10", "--type", "DB", "--block-type", "DB10"},
        {"block", "add", path_, "PLC1", "DB10", "--tag-name", "Line", "--size", "48", "--time", "2026-03-01"},
        {"member", "add", path_, "PLC1", "DB10", "Level", "--level", "2", "--offset", "0", "--size", "16", "--type",
         "WORD", "--connection", "PN1"},
        {"member", "add", path_, "PLC1", "DB10", "Pumps", "--level", "2", "--offset", "16", "--size", "32", "--struct",
         "UDT1", "--dims", "0:9,1:3"},
        {"member", "add", path_, "PLC1", "DB10", "Speed", "--level", "3", "--offset", "0", "--size", "16", "--type",
         "INT"},
        {"block", "add", path_, "PLC2", "DB1", "--tag-name", "Empty", "--time", "2026-03-01"},
    };
    for (const auto& command : commands) {
      const CommandResult made = RunTagfile(command);
      // command[0] names the step that failed.
      ASSERT_EQ(made.exit_status, 0) << command[0] << ": " << made.err;
    }
  }

  std::string path_;
};

// Symbols come sorted by name, though added as Motor, Say "hi", Line. Line was added without
// visibility, access or source, so those read as raw 0, while set values read as words. PLC1 had
// no --vext-path, so it shows <Symbolic>, and --dims 0:9,1:3 becomes [[0, 9], [1, 3]].
const std::string kJsonPlc1 = R"(
    {
      "name": "PLC1",
      "vextPath": "<Symbolic>",
      "dcomAddress": null,
      "instanceName": null,
      "moniker": null,
      "version": "Tessaro Net 1.0",
      "default": false,
      "connections": [
        {"name": "PN1", "default": true},
        {"name": "PN2", "default": false}
      ],
      "symbols": [
        {"name": "Line", "dataType": "DB", "address": "DB10", "blockType": "DB10", "source": 0, "connection": null, "visible": 0, "access": 0, "euHi": 0, "euLo": 0},
        {"name": "Motor", "dataType": "WORD", "address": "DB1,W0", "blockType": null, "source": 0, "connection": "PN1", "visible": "yes", "access": "rw", "euHi": 100, "euLo": -5.5},
        {"name": "Say \"hi\"", "dataType": "INT", "address": "MW10", "blockType": null, "source": "edited", "connection": null, "visible": "no", "access": "r", "euHi": 0, "euLo": 0}
      ],
      "blocks": [
        {"blockType": "DB10", "tagName": "Line", "size": 48, "members": [
          {"name": "Level", "dataType": "WORD", "offset": 0, "size": 16, "typeName": null, "connection": "PN1", "dimensions": []},
          {"name": "Pumps", "dataType": "STRUCT", "offset": 16, "size": 32, "typeName": "UDT1", "connection": null, "dimensions": [[0, 9], [1, 3]], "members": [
            {"name": "Speed", "dataType": "INT", "offset": 0, "size": 16, "typeName": null, "connection": null, "dimensions": []}]}]}
      ]
    })";
// The moniker is built from the DCOM address and instance name. The block added without --size has
// size 0, and PLC2 has no symbols key at all.
const std::string kJsonPlc2 = R"(
    {
      "name": "PLC2",
      "vextPath": "/programs/line2.vext",
      "dcomAddress": "host2",
      "instanceName": "CPU2",
      "moniker": "@HOST:host2!@Running:CPU2!variables",
      "version": "Tessaro Net 1.0",
      "default": false,
      "connections": [],
      "blocks": [
        {"blockType": "DB1", "tagName": "Empty", "size": 0, "members": []}
      ]
    })";
// Compared byte for byte. Each resource fragment begins with a newline, so kJsonStart, the
// fragments joined by a comma and kJsonEnd give the exact layout.
const std::string kJsonStart = "{\n  \"format\": \"tfserver-mapping\",\n  \"version\": 1,\n  \"resources\": [";
const std::string kJsonEnd = "\n  ]\n}\n";
const std::string kJson = kJsonStart + kJsonPlc1 + "," + kJsonPlc2 + kJsonEnd;
// One row per resource, connection, symbol, block and member, with 21 columns. A field holding a
// comma or quote is quoted, with inner quotes doubled, as in "DB1,W0" and "Say ""hi""". Member
// paths join the block's tag name and member names with backslashes, and dimensions 0:9,1:3 become
// 0..9;1..3.
const std::string kCsv =
    R"(kind,resource,path,dataType,address,blockType,source,connection,visible,access,euHi,euLo,offset,size,dimensions,vextPath,dcomAddress,instanceName,moniker,version,default
resource,PLC1,,,,,,,,,,,,,,<Symbolic>,,,,Tessaro Net 1.0,no
connection,PLC1,PN1,,,,,,,,,,,,,,,,,,yes
connection,PLC1,PN2,,,,,,,,,,,,,,,,,,no
symbol,PLC1,Line,DB,DB10,DB10,0,,0,0,0,0,,,,,,,,,
symbol,PLC1,Motor,WORD,"DB1,W0",,0,PN1,yes,rw,100,-5.5,,,,,,,,,
symbol,PLC1,"Say ""hi""",INT,MW10,,edited,,no,r,0,0,,,,,,,,,
block,PLC1,Line,,,DB10,,,,,,,,48,,,,,,,
member,PLC1,Line\Level,WORD,,,,PN1,,,,,0,16,,,,,,,
member,PLC1,Line\Pumps,STRUCT,,UDT1,,,,,,,16,32,0..9;1..3,,,,,,
member,PLC1,Line\Pumps\Speed,INT,,,,,,,,,0,16,,,,,,,
resource,PLC2,,,,,,,,,,,,,,/programs/line2.vext,host2,CPU2,@HOST:host2!@Running:CPU2!variables,Tessaro Net 1.0,no
block,PLC2,Empty,,,DB1,,,,,,,,0,,,,,,,
)";

TEST_F(TagfileExportTest, WritesTheDescriptionInEitherFormat) {
  struct Case {
    std::vector<std::string> options;
    std::string output;  // the file written, or empty for standard output
    std::string expected;
  };
  // Without --format, the output name's extension picks the format: plant.CSV gives CSV and
  // plant.txt JSON. An explicit --format json wins over a .csv name, and plc2 still selects PLC2.
  const Case cases[] = {
      {{}, "", kJson},
      {{"--format", "csv"}, "", kCsv},
      {{"--json", "--format", "json"}, "", kJson},
      {{"--output", folder_.File("plant.CSV")}, folder_.File("plant.CSV"), kCsv},
      {{"--output", folder_.File("plant.txt")}, folder_.File("plant.txt"), kJson},
      {{"--output", folder_.File("plant.csv"), "--format", "json"}, folder_.File("plant.csv"), kJson},
      {{"--resource", "plc2"}, "", kJsonStart + kJsonPlc2 + kJsonEnd},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", path_};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandResult result = RunTagfile(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    if (c.output.empty()) {
      // The number of options labels the case.
      EXPECT_EQ(result.out, c.expected) << c.options.size();
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(FileText(c.output), c.expected) << c.output;
      // Writing to a file leaves no .tmp file beside the output.
      EXPECT_FALSE(fs::exists(c.output + ".tmp"));
    }
  }
}

TEST_F(TagfileExportTest, AFailureWritesNothingAndLeavesAnEarlierOutputAsItWas) {
  const std::string missing = folder_.File("missing.ssd");
  const std::string output = folder_.File("out.json");
  const std::string partial = output + ".tmp";
  // Symbols come before blocks: the bad text stops the export after the
  // writer was handed part of the description.
  const std::string bad = folder_.File("bad.ssd");
  // The copy keeps path_ intact for the other cases. Only Speed's Symbol Name is replaced by bytes
  // that are not UTF-8, which the message reports as row ID = 4.
  fs::copy_file(path_, bad);
  ASSERT_EQ(test_support::RawSql(bad,
                                 "UPDATE [Structure PLC1] SET [Symbol Name] = CAST(X'53FF' AS TEXT) "
                                 "WHERE [Symbol Name] = 'Speed'"),
            "");
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string message;
  };
  // Open and lookup failures end with the status name and code; an unknown format is a usage error
  // with status 2.
  const Case cases[] = {
      {{"export", missing}, 1, "cannot open " + missing + ": the file does not exist: E_DATABASEERROR (0xC0040212)"},
      {{"export", path_, "--resource", "PLC9"}, 1, "no resource PLC9 in " + path_ + ": E_INVALIDARG (0x80070057)"},
      {{"export", path_, "--format", "xml"}, 2, "unknown format 'xml' (json or csv)"},
      {{"export", bad},
       1,
       "cannot export " + bad + ": the table Structure PLC1, row ID = 4: the Symbol Name is no UTF-8 text"},
  };
  for (const Case& c : cases) {
    // Each case runs both to standard output and to --output.
    for (const bool to_file : {false, true}) {
      // The output is reset to "earlier" before each run, so the later check shows a failure
      // neither wrote to nor removed it.
      std::ofstream(output) << "earlier";
      std::vector<std::string> args = c.args;
      if (to_file) args.insert(args.end(), {"--output", output});
      const CommandResult result = RunTagfile(args);
      EXPECT_EQ(result.exit_status, c.exit_status) << c.message;
      EXPECT_EQ(result.out, "") << c.message;
      // stderr holds only "tagfile: ", the message and a newline.
      EXPECT_EQ(result.err, "tagfile: " + c.message + "\n");
      EXPECT_EQ(FileText(output), "earlier") << c.message;
      EXPECT_FALSE(fs::exists(partial)) << c.message;
    }
    // In the JSON form the same status is returned, and the same message sits at /error/message.
    const CommandResult json = RunJson(c.args);
    EXPECT_EQ(json.exit_status, c.exit_status);
    EXPECT_EQ(At(ParseJson(json.out), "/error/message"), c.message) << json.out;
  }
}

}  // namespace
}  // namespace tagfile_test
