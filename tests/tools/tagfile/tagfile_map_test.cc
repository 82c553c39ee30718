// tagfile map: mapping runs from JSON and CSV descriptions into tag files,
// what they write, the summary they give, and that an input that fails
// anywhere, or a run killed anywhere, leaves the tag file as it was.
#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tests/support/raw_sqlite.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Rows come back ending in ';' with columns joined by '|', as the expected strings in this file
// show.
std::string Sqlite(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }

// The schema and every row of every table, in row order: what `sqlite3 FILE
// .dump` shows.
std::string WholeFile(const std::string& path) {
  // Unlike Content, the dump keeps time stamps and every column, so it can show whether a failed
  // run changed anything at all.
  std::string dump = Sqlite(path, "SELECT type, name, sql FROM sqlite_schema ORDER BY name");
  std::string names = Sqlite(path, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
  // names reads like "Resource;Tag List PLC1;": each pass takes the text before the first ';' and
  // erases it along with the ';'. The last name ends in ';' as well, so nothing is left over;
  // table names are double-quoted because they contain blanks.
  for (std::size_t end = names.find(';'); end != std::string::npos; end = names.find(';')) {
    const std::string table = names.substr(0, end);
    names.erase(0, end + 1);
    dump += "\n" + table + ": " + Sqlite(path, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
  }
  return dump;
}

// Every row a mapping run may write, time stamps left out.
std::string Content(const std::string& path) {
  // Content selects named columns so that time stamps, which every run changes, stay out of the
  // comparison.
  std::string state = Sqlite(path,
                             "SELECT [Resource ID], [Vext Path], [DCOM Address], [Instance Name], [Moniker], "
                             "[Version], [Default Resource] FROM Resource ORDER BY 1") +
                      "\n";
  for (const char* resource : {"PLC1", "PLC2"}) {
    const std::string r = resource;
    // A resource without a Tag List table is skipped, so files that hold only PLC1, or no resource
    // at all, can still be described.
    if (Sqlite(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'Tag List " + r + "'") != "1;") continue;
    state += Sqlite(path, "SELECT * FROM [Connection " + r + "] ORDER BY 1") + "\n";
    state += Sqlite(path,
                    "SELECT [Symbol Name], [Data Type], [Block Type], Address, Source, Connection, Access, Visible, "
                    "EUHi, EULo FROM [Tag List " +
                        r + "] ORDER BY 1") +
             "\n";
    state += Sqlite(path, "SELECT [Block Type], [Symbol Name], Size FROM [Block " + r + "] ORDER BY 1") + "\n";
    // Every column but the update flag.
    state += Sqlite(path,
                    "SELECT ID, Level, [Symbol Name], [Data Type], [Block Type], Size, Offset, [Array Dims], "
                    "Address, Connection, Access, Visible, EUHi, EULo FROM [Structure " +
                        r + "] ORDER BY ID") +
             "\n";
    // A dimension row is identified by its ID together with its dimension number, so both are
    // needed for a stable order.
    state += Sqlite(path, "SELECT * FROM [Bounds " + r + "] ORDER BY ID, Dimension") + "\n";
  }
  state += Sqlite(path, "SELECT ElementName, AbsoluteAddress, Server FROM [Lookup Table] ORDER BY 1");
  return state;
}

// PLC1, a controller program with two connections; PLC2, symbolic.
constexpr const char* kFirstRun = R"({
  "resources": [
    {"name": "PLC1", "vextPath": "/programs/plc1.s7p", "dcomAddress": "host1", "instanceName": "OPC1",
     "version": "1.0", "default": true,
     "connections": [{"name": "S1\\CP1", "default": true}, {"name": "S1\\CP2"}],
     "symbols": [
       {"name": "Motor", "dataType": "WORD", "address": "MW2", "connection": "S1\\CP1", "access": "rw"},
       {"name": "O'Brien", "dataType": "INT", "address": "MW4", "access": "r", "euHi": 100, "euLo": -5},
       {"name": "Ventil_Öl", "dataType": "BOOL", "address": "M0.1"},
       {"name": "Old", "dataType": "WORD", "address": "MW6"},
       {"name": "Valves", "dataType": "DB", "address": "DB1", "blockType": "DB1"},
       {"name": "Tanks", "dataType": "DB", "address": "DB2", "blockType": "DB2"}
     ],
     "blocks": [
       {"blockType": "DB1", "tagName": "Valves", "size": 96, "members": [
         {"name": "Valve1", "dataType": "STRUCT", "offset": 0, "size": 32, "typeName": "T_Valve", "members": [
           {"name": "Open", "dataType": "BOOL", "offset": 0, "size": 1},
           {"name": "Speed", "dataType": "WORD", "offset": 16, "size": 16}]},
         {"name": "Count", "dataType": "INT", "offset": 64, "size": 160, "dimensions": [[0, 9]]}]},
       {"blockType": "DB2", "tagName": "Tanks", "size": 16, "members": [
         {"name": "Level", "dataType": "REAL", "offset": 0, "size": 32}]}
     ]},
    {"name": "PLC2", "vextPath": "<Symbolic>",
     "symbols": [{"name": "Pump", "dataType": "WORD", "address": "MW8", "source": "inserted"}]}
  ]
})";

// Old no longer found, Motor moved to MW20, New found; DB1 gains a member,
// DB2 is gone.
constexpr const char* kSecondRun = R"({
  "resources": [
    {"name": "PLC1", "vextPath": "/programs/plc1.s7p", "dcomAddress": "host1", "instanceName": "OPC1",
     "version": "1.0", "default": true,
     "connections": [{"name": "S1\\CP1", "default": true}, {"name": "S1\\CP2"}],
     "symbols": [
       {"name": "Motor", "dataType": "WORD", "address": "MW20", "connection": "S1\\CP1", "access": "rw"},
       {"name": "O'Brien", "dataType": "INT", "address": "MW4", "access": "r", "euHi": 100, "euLo": -5},
       {"name": "Ventil_Öl", "dataType": "BOOL", "address": "M0.1"},
       {"name": "New", "dataType": "DWORD", "address": "MD30"},
       {"name": "Valves", "dataType": "DB", "address": "DB1", "blockType": "DB1"}
     ],
     "blocks": [
       {"blockType": "DB1", "tagName": "Valves", "size": 128, "members": [
         {"name": "Valve1", "dataType": "STRUCT", "offset": 0, "size": 32, "typeName": "T_Valve", "members": [
           {"name": "Open", "dataType": "BOOL", "offset": 0, "size": 1},
           {"name": "Speed", "dataType": "WORD", "offset": 16, "size": 16}]},
         {"name": "Count", "dataType": "INT", "offset": 64, "size": 160, "dimensions": [[0, 9]]},
         {"name": "Total", "dataType": "DINT", "offset": 224, "size": 32}]}
     ]},
    {"name": "PLC2", "vextPath": "<Symbolic>",
     "symbols": [{"name": "Pump", "dataType": "WORD", "address": "MW8", "source": "inserted"}]}
  ]
})";

// Every data type, arrays of one and two dimensions, structures nested three
// deep, apostrophes, names beyond ASCII, empty texts and nulls.
constexpr const char* kEveryKind = R"({
  "resources": [
    {"name": "PLC1", "vextPath": "/programs/plc1.s7p", "dcomAddress": "", "instanceName": null,
     "connections": [{"name": "S1\\CP1", "default": true}],
     "symbols": [
       {"name": "B", "dataType": "BOOL", "address": "M0.0", "connection": ""},
       {"name": "Y", "dataType": "BYTE", "address": "MB1", "access": "w", "visible": "no"},
       {"name": "C", "dataType": "CHAR", "address": "MB2", "source": "edited"},
       {"name": "W", "dataType": "WORD", "address": "IW 4", "blockType": ""},
       {"name": "I", "dataType": "INT", "address": "MW6", "euHi": 0.1, "euLo": -1e300},
       {"name": "D", "dataType": "DWORD", "address": "MD8", "access": 0, "visible": 0, "source": 0},
       {"name": "DI", "dataType": "DINT", "address": "MD12"},
       {"name": "R", "dataType": "REAL", "address": "MD16"},
       {"name": "Da", "dataType": "DATE", "address": "MW20"},
       {"name": "To", "dataType": "TOD", "address": "MD22"},
       {"name": "Ti", "dataType": "TIME", "address": "MD26"},
       {"name": "K", "dataType": "K3TIME", "address": "MW30"},
       {"name": "Dt", "dataType": "DT", "address": "MB32"},
       {"name": "St", "dataType": "STRING", "address": "DB9,B0"},
       {"name": "Co", "dataType": "COUNTER", "address": "Z1"},
       {"name": "Tm", "dataType": "TIMER", "address": "T1"},
       {"name": "Sy", "dataType": "SYMBOL", "address": "MW40"},
       {"name": "N", "dataType": 200, "address": null},
       {"name": "O'Brien, \"Jr\"", "dataType": "WORD", "address": "MW42"},
       {"name": "温度", "dataType": "REAL", "address": "MD44"},
       {"name": "Tank", "dataType": "DB", "address": "DB3", "blockType": "DB3"}
     ],
     "blocks": [
       {"blockType": "DB3", "tagName": "Tank", "size": 400, "members": [
         {"name": "Ölstand", "dataType": "REAL", "offset": 0, "size": 32},
         {"name": "Grid", "dataType": "INT", "offset": 32, "size": 192, "dimensions": [[0, 3], [1, 3]]},
         {"name": "A", "dataType": "STRUCT", "offset": 224, "size": 96, "typeName": "UDT1", "connection": "",
          "members": [
           {"name": "B", "dataType": "STRUCT", "offset": 0, "size": 64, "typeName": "UDT2", "dimensions": [[1, 2]],
            "members": [
             {"name": "C'", "dataType": "STRUCT", "offset": 0, "size": 32, "typeName": "UDT3", "members": [
               {"name": "Leaf", "dataType": "DT", "offset": 0, "size": 64, "dimensions": [[0, 1]]},
               {"name": "Text", "dataType": "STRING", "offset": 64, "size": 256, "connection": "S1\\CP1"}]}]}]},
         {"name": "Flag", "dataType": "BOOL", "offset": 320, "size": 1}]}
     ]}
  ]
})";

// Each test starts from an empty tag file made by "tagfile create"; a test may point path_ at
// another file afterwards.
class TagfileMapTest : public TagfileTest {
 protected:
  void SetUp() override {
    TagfileTest::SetUp();
    path_ = folder_.File("plant.ssd");
    const CommandResult created = RunTagfile({"create", path_});
    // An ASSERT in SetUp ends the test before its body runs.
    ASSERT_EQ(created.exit_status, 0) << created.err;
  }

  std::string Input(const std::string& name, const std::string& text) {
    const std::string path = folder_.File(name);
    // Binary mode writes the text byte for byte, so test inputs with invalid UTF-8 reach tagfile
    // unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  nlohmann::json Map(const std::string& input, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"map", path_, input};
    args.insert(args.end(), more.begin(), more.end());
    // RunJson already checks that the output is one JSON value; a failing run is reported but
    // still parsed.
    const CommandResult result = RunJson(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return ParseJson(result.out);
  }

  // What `lookup` answers for each name: its runtime name or its error.
  std::string Resolve(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"lookup", path_};
    args.insert(args.end(), names.begin(), names.end());
    return RunTagfile(args).out;
  }

  std::string path_;
};

// Builds the object the summary gives for each kind of item.
nlohmann::json Counts(long added, long updated, long kept, long removed) {
  return {{"added", added}, {"updated", updated}, {"kept", kept}, {"removed", removed}};
}

TEST_F(TagfileMapTest, AFirstRunWritesEverythingAndASecondOneExactlyWhatChanged) {
  const nlohmann::json first = Map(Input("first.json", kFirstRun));
  // Worked counts: 7 symbols are PLC1's 6 plus PLC2's Pump; 5 members are Valve1, Open, Speed and
  // Count in DB1 plus Level in DB2, since the block rows themselves are not counted.
  EXPECT_EQ(first["summary"]["resources"], Counts(2, 0, 0, 0));
  EXPECT_EQ(first["summary"]["connections"], Counts(2, 0, 0, 0));
  EXPECT_EQ(first["summary"]["symbols"], Counts(7, 0, 0, 0));
  EXPECT_EQ(first["summary"]["blocks"], Counts(2, 0, 0, 0));
  EXPECT_EQ(first["summary"]["membersWritten"], 5);
  EXPECT_EQ(Sqlite(path_, "SELECT [Connection], [Default Connection] FROM [Connection PLC1] ORDER BY 1"),
            "S1\\CP1|True;S1\\CP2|False;");
  // The block's own row is at level 1, its members are one level deeper, and only Count has an
  // array dimension.
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name], Level, [Array Dims] FROM [Structure PLC1] ORDER BY ID"),
            "Valves|1|0;Valve1|2|0;Open|3|0;Speed|3|0;Count|2|1;Tanks|1|0;Level|2|0;");
  EXPECT_EQ(Sqlite(path_, "SELECT Access, EUHi, EULo FROM [Tag List PLC1] WHERE [Symbol Name] = 'O''Brien'"),
            "2|100.0|-5.0;");
  const std::string resolved =
      Resolve({"PLC1\\O'Brien", "PLC1\\Ventil_Öl", "PLC1\\Valves\\Valve1\\Speed", "PLC1\\Tanks\\Level", "PLC2\\Pump"});
  EXPECT_THAT(resolved, Not(HasSubstr("E_NOSUCHITEM"))) << resolved;

  const nlohmann::json second = Map(Input("second.json", kSecondRun));
  EXPECT_EQ(second["summary"]["resources"], Counts(0, 0, 2, 0));
  EXPECT_EQ(second["summary"]["connections"], Counts(0, 0, 2, 0));
  // Added New; updated Motor, which moved to MW20; kept O'Brien, Ventil_Öl, Valves and Pump;
  // removed Old and Tanks.
  EXPECT_EQ(second["summary"]["symbols"], Counts(1, 1, 4, 2));
  // DB1 changed its size and gained Total, so it counts as updated; DB2 is gone, so it counts as
  // removed.
  EXPECT_EQ(second["summary"]["blocks"], Counts(0, 1, 0, 1));
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name], Address FROM [Tag List PLC1] ORDER BY 1"),
            "Motor|MW20;New|MD30;O'Brien|MW4;Valves|DB1;Ventil_Öl|M0.1;");
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name] FROM [Structure PLC1] ORDER BY ID"),
            "Valves;Valve1;Open;Speed;Count;Total;");
  EXPECT_EQ(Sqlite(path_, "SELECT count(*) FROM [Block PLC1]"), "1;");
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name] FROM [Tag List PLC2]"), "Pump;");

  const std::string kept = Resolve({"PLC1\\Motor", "PLC1\\New", "PLC1\\Valves\\Total", "PLC1\\Valves\\Count"});
  EXPECT_THAT(kept, Not(HasSubstr("E_NOSUCHITEM"))) << kept;
  EXPECT_THAT(kept, HasSubstr("MW20"));
  for (const char* gone : {"PLC1\\Old", "PLC1\\Tanks\\Level"}) {
    EXPECT_THAT(Resolve({gone}), HasSubstr("E_NOSUCHITEM")) << gone;
  }

  // The same input again finds everything as it is.
  const nlohmann::json again = Map(Input("second.json", kSecondRun));
  // The 6 kept symbols are PLC1's five plus Pump.
  EXPECT_EQ(again["summary"]["symbols"], Counts(0, 0, 6, 0));
  EXPECT_EQ(again["summary"]["blocks"], Counts(0, 0, 1, 0));
}

// Export, import into a new tag file, export again: the same text, in both
// formats, for a hand-written description and for the S data set.
TEST_F(TagfileMapTest, ExportThenImportThenExportGivesTheSameDescription) {
  const std::string data_set = folder_.File("s.ssd");
  ASSERT_EQ(RunTagfile({"generate", data_set, "--size", "S"}).exit_status, 0);
  Map(Input("every.json", kEveryKind));
  // The two sources are the hand-written description mapped into path_ and the generated S data
  // set.
  for (const std::string& source : {path_, data_set}) {
    for (const char* format : {"json", "csv"}) {
      SCOPED_TRACE(source + " " + format);
      const CommandResult exported = RunTagfile({"export", source, "--format", format});
      ASSERT_EQ(exported.exit_status, 0) << exported.err;
      const std::string copy = folder_.File(std::string("copy-") + format + ".ssd");
      // Both sources use the same copy names, so the old copy is removed and each pass maps into a
      // freshly created file.
      std::filesystem::remove(copy);
      ASSERT_EQ(RunTagfile({"create", copy}).exit_status, 0);
      const CommandResult imported = RunTagfile({"map", copy, Input(std::string("exported.") + format, exported.out)});
      ASSERT_EQ(imported.exit_status, 0) << imported.err;
      const CommandResult again = RunTagfile({"export", copy, "--format", format});
      ASSERT_EQ(again.exit_status, 0) << again.err;
      EXPECT_EQ(again.out, exported.out);
    }
  }
  // What the hand-written description asked, as the file keeps it.
  EXPECT_EQ(Sqlite(path_, "SELECT Address, quote([Block Type]) FROM [Tag List PLC1] WHERE [Symbol Name] = 'W'"),
            "IW 4|NULL;");
  EXPECT_EQ(Sqlite(path_, "SELECT Access, Visible, Source FROM [Tag List PLC1] WHERE [Symbol Name] = 'D'"), "0|0|0;");
  EXPECT_EQ(Sqlite(path_, "SELECT [Data Type] FROM [Tag List PLC1] WHERE [Symbol Name] = 'N'"), "200;");
  // The bounds are Grid's two dimensions, then B's and Leaf's one each, taken from kEveryKind.
  EXPECT_EQ(Sqlite(path_, "SELECT group_concat([Low Bound] || '..' || [High Bound], ';') FROM [Bounds PLC1]"),
            "0..3;1..3;1..2;0..1;");
}

// A tag file's own description mapped into it again finds everything as it
// is: only time stamps and update flags move.
TEST_F(TagfileMapTest, ImportingATagFilesOwnExportChangesOnlyTimeStamps) {
  // This test maps into a generated data set instead of the empty file SetUp made.
  path_ = folder_.File("s.ssd");
  ASSERT_EQ(RunTagfile({"generate", path_, "--size", "S"}).exit_status, 0);
  // With the Lookup Table filled, Content compares its rows too.
  ASSERT_EQ(RunTagfile({"lookup-table", path_}).exit_status, 0);
  const std::string before = Content(path_);
  const CommandResult exported = RunTagfile({"export", path_});
  ASSERT_EQ(exported.exit_status, 0) << exported.err;
  const nlohmann::json run = Map(Input("own.json", exported.out));
  for (const char* kind : {"resources", "connections", "symbols", "blocks"}) {
    EXPECT_EQ(run["summary"][kind]["added"], 0) << kind;
    EXPECT_EQ(run["summary"][kind]["updated"], 0) << kind;
    EXPECT_EQ(run["summary"][kind]["removed"], 0) << kind;
  }
  // Content leaves out time stamps, so the re-import must leave every other column unchanged.
  EXPECT_EQ(Content(path_), before);
}

TEST_F(TagfileMapTest, ADryRunCountsWhatARunWouldChangeAndWritesNothing) {
  Map(Input("first.json", kFirstRun));
  const std::string before = Content(path_);
  // The dry run must give the same summary as the real run below, while the content stays as it
  // was.
  const nlohmann::json tried = Map(Input("second.json", kSecondRun), {"--dry-run"});
  EXPECT_EQ(tried["dryRun"], true);
  EXPECT_EQ(tried["summary"]["symbols"], Counts(1, 1, 4, 2));
  EXPECT_EQ(Content(path_), before);
  const nlohmann::json done = Map(Input("second.json", kSecondRun));
  EXPECT_EQ(done["summary"], tried["summary"]);
}

// Without the batch every call commits on its own: an invalid item keeps
// what came before it, and the message says so.
TEST_F(TagfileMapTest, WithoutTheBatchAFaultKeepsWhatCameBeforeItAndSaysSo) {
  const std::string input =
      Input("half.json", R"({"resources": [{"name": "PLC1", "symbols": [{"name": "A", "dataType": "WORD"},
                                                                      {"name": "B", "dataType": "WORDY"}]}]})");
  const CommandResult result = RunTagfile({"map", path_, input, "--no-batch"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.err, HasSubstr("what was written before it stays"));
  // A was committed before B's unknown data type stopped the run.
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name] FROM [Tag List PLC1]"), "A;");
  // Combining --no-batch with --dry-run is refused as a command-line error (status 2).
  EXPECT_EQ(RunTagfile({"map", path_, input, "--no-batch", "--dry-run"}).exit_status, 2);
}

TEST_F(TagfileMapTest, CsvDescribesTheSameRunAsJson) {
  const std::string csv =
      "kind,resource,path,dataType,address,blockType,source,connection,visible,access,euHi,euLo,offset,size,"
      "dimensions,vextPath,dcomAddress,instanceName,moniker,version,default\n"
      "resource,PLC1,,,,,,,,,,,,,,/programs/plc1.s7p,host1,OPC1,,1.0,yes\n"
      "connection,PLC1,S1\\CP1,,,,,,,,,,,,,,,,,,yes\n"
      "symbol,PLC1,Motor,WORD,MW2,,,S1\\CP1,,rw,,,,,,,,,,,\n"
      "symbol,PLC1,Valves,DB,DB1,DB1,,,,,,,,,,,,,,,\n"
      "block,PLC1,Valves,,,DB1,,,,,,,,96,,,,,,,\n"
      "member,PLC1,Valves\\Valve1,STRUCT,,T_Valve,,,,,,,0,32,,,,,,,\n"
      "member,PLC1,Valves\\Valve1\\Open,BOOL,,,,,,,,,0,1,,,,,,,\n"
      "member,PLC1,Valves\\Count,INT,,,,,,,,,64,160,0..9,,,,,,\n";
  // Two symbols (Motor and Valves) and three members: Valve1, Open, and Count with dimensions
  // "0..9". Member paths start from the block's tag name.
  const nlohmann::json run = Map(Input("plant.csv", csv));
  EXPECT_EQ(run["summary"]["symbols"], Counts(2, 0, 0, 0));
  EXPECT_EQ(run["summary"]["membersWritten"], 3);
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name], Level FROM [Structure PLC1] ORDER BY ID"),
            "Valves|1;Valve1|2;Open|3;Count|2;");
  EXPECT_THAT(Resolve({"PLC1\\Valves\\Valve1\\Open"}), Not(HasSubstr("E_NOSUCHITEM")));
}

// One broken input, its file name (whose extension picks the format) and a part of the expected
// message.
struct InvalidInput {
  const char* name;
  const char* file;  // the input's file name: its extension picks the format
  std::string text;
  const char* message;  // what the one-line message must hold
};

// The first run's input with one thing wrong, anywhere in it: a run that had
// written all that comes before must leave nothing of it.
std::vector<InvalidInput> InvalidInputs() {
  const std::string header =
      "kind,resource,path,dataType,address,blockType,source,connection,visible,access,euHi,euLo,offset,size,"
      "dimensions,vextPath,dcomAddress,instanceName,moniker,version,default\n"
      "resource,PLC1,,,,,,,,,,,,,,/programs/plc1.s7p,,,,,\n"
      "symbol,PLC1,Motor,WORD,MW2,,,,,,,,,,,,,,,,\n";
  std::string first = kFirstRun;
  // Changes the first occurrence of from in kFirstRun; the text must contain from, since
  // std::string::replace throws std::out_of_range when find returns npos.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = first;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The first "\"size\": 16," is DB2's size, hence /resources/0/blocks/1/size. Pump is PLC2's
  // first symbol, so its error comes after everything of PLC1. "Ventil_\xC3" leaves a lead byte
  // without its continuation byte.
  return {
      {"BadJson", "in.json", replaced("\"symbols\": [{\"name\": \"Pump\"", "\"symbols\": [{\"name\" \"Pump\""),
       "in.json: line "},
      {"WrongType", "in.json", replaced("\"size\": 16,", "\"size\": \"16\","), "in.json: /resources/0/blocks/1/size"},
      {"UnknownDataTypeLate", "in.json",
       replaced("{\"name\": \"Pump\", \"dataType\": \"WORD\"", "{\"name\": \"Pump\", \"dataType\": \"WORDY\""),
       "in.json: /resources/1/symbols/0/dataType"},
      {"DuplicateSymbol", "in.json",
       replaced("{\"name\": \"Old\", \"dataType\": \"WORD\"", "{\"name\": \"Motor\", \"dataType\": \"WORD\""),
       "the symbol Motor is given twice"},
      {"InvalidUtf8", "in.json", replaced("Ventil_Öl", "Ventil_\xC3"), "in.json: "},
      {"MemberOfNoBlock", "in.csv", header + "member,PLC1,Nothing\\X,BOOL,,,,,,,,,0,1,,,,,,,\n", "in.csv: line 4"},
      {"TruncatedCsvLine", "in.csv", header + "symbol,PLC1,Pump,WORD,MW8\n", "in.csv: line 4"},
      {"InvalidUtf8Csv", "in.csv", header + "symbol,PLC1,P\xFFmp,WORD,MW8,,,,,,,,,,,,,,,,\n", "in.csv: line 4"},
  };
}

class TagfileMapInvalidTest : public TagfileMapTest, public ::testing::WithParamInterface<InvalidInput> {};

// The file is filled first, so any partial write of the failing run would show in the full dump,
// time stamps included.
TEST_P(TagfileMapInvalidTest, FailsWithThePlaceAndLeavesTheTagFileAsItWas) {
  const InvalidInput& input = GetParam();
  Map(Input("first.json", kFirstRun));
  const std::string before = WholeFile(path_);
  const CommandResult result = RunTagfile({"map", path_, Input(input.file, input.text)});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.err, HasSubstr(input.message));
  EXPECT_THAT(result.err, HasSubstr("nothing was written"));
  EXPECT_EQ(WholeFile(path_), before);
}

// Each case's name becomes the suffix of its test name, so names must be unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Inputs, TagfileMapInvalidTest, ::testing::ValuesIn(InvalidInputs()),
                         [](const ::testing::TestParamInfo<InvalidInput>& info) { return info.param.name; });

// A description of `symbols` symbols of PLC1 and `blocks` blocks of 50
// members each, the addresses moved by `shift`.
std::string LargeInput(int symbols, int blocks, int shift) {
  std::string text = R"({"resources": [{"name": "PLC1", "vextPath": "/programs/plc1.s7p", "symbols": [)";
  for (int i = 0; i < symbols; ++i) {
    if (i > 0) text += ",";
    text += R"({"name": "S)" + std::to_string(i) + R"(", "dataType": "WORD", "address": "MW)" +
            std::to_string(2 * i + shift) + "\"}";
  }
  for (int b = 0; b < blocks; ++b) {
    text += R"(,{"name": "B)" + std::to_string(b) + R"(", "dataType": "DB", "address": "DB)" + std::to_string(b + 1) +
            R"(", "blockType": "DB)" + std::to_string(b + 1) + "\"}";
  }
  text += R"(], "blocks": [)";
  for (int b = 0; b < blocks; ++b) {
    if (b > 0) text += ",";
    text += R"({"blockType": "DB)" + std::to_string(b + 1) + R"(", "tagName": "B)" + std::to_string(b) +
            R"(", "size": 800, "members": [)";
    for (int m = 0; m < 50; ++m) {
      if (m > 0) text += ",";
      text += R"({"name": "M)" + std::to_string(m) + R"(", "dataType": "WORD", "offset": )" +
              std::to_string(16 * m + shift) + R"(, "size": 16})";
    }
    text += "]}";
  }
  return text + "]}]}";
}

TEST_F(TagfileMapTest, ARunKilledAnywhereLeavesTheOldContentOrTheNewOne) {
  // The old content has 4000 symbols and 40 blocks of 50 members.
  Map(Input("old.json", LargeInput(4000, 40, 0)));
  const std::string old_content = Content(path_);
  const std::string next = Input("new.json", LargeInput(4000, 40, 1));
  // The time for mapping the new input into a fresh probe file, the create included, bounds the
  // random delay before each kill.
  const auto started = std::chrono::steady_clock::now();
  const std::string probe = folder_.File("probe.ssd");
  ASSERT_EQ(RunTagfile({"create", probe}).exit_status, 0);
  ASSERT_EQ(RunTagfile({"map", probe, next}).exit_status, 0);
  const auto duration =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);

  // The fixed seed makes the sequence of kill delays the same on every run.
  std::mt19937 random(20261216);
  bool saw_new = false;
  for (int kill = 0; kill < 6 && !saw_new; ++kill) {
    const pid_t child = StartTagfile({"map", path_, next});
    // The +1 avoids taking the remainder by zero when the probe took under a millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % (duration.count() + 1)));
    ::kill(child, SIGKILL);
    // The child is reaped before the file is read, so no writer is left running.
    WaitTagfile(child);
    EXPECT_EQ(Sqlite(path_, "PRAGMA integrity_check"), "ok;") << kill;
    const std::string content = Content(path_);
    // A kill that came before the commit must leave the old content exactly.
    if (content == old_content) continue;
    // The run got to commit before the kill: all of it is there.
    saw_new = true;
    // The last symbol, S3999 with shift 1, is at MW7999, so the new addresses reached the file.
    EXPECT_EQ(Sqlite(path_, "SELECT Address FROM [Tag List PLC1] WHERE [Symbol Name] = 'S3999'"), "MW7999;") << kill;
    // All 40×50 = 2000 member rows have offset 16m+1, so exactly 2000 rows must leave a remainder
    // of 1.
    EXPECT_EQ(Sqlite(path_, "SELECT count(*) FROM [Structure PLC1] WHERE Offset % 16 = 1"), "2000;") << kill;
    // 6000 matches the 4000 symbols plus the 2000 members.
    EXPECT_EQ(Sqlite(path_, "SELECT count(*) FROM [Lookup Table]"), "6000;") << kill;
  }
  // Whichever content the kills left, tagfile must still be able to open the file.
  const CommandResult opened = RunTagfile({"info", path_});
  EXPECT_EQ(opened.exit_status, 0) << opened.err;
}

}  // namespace
}  // namespace tagfile_test
