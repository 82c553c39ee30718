// tagfile's symbol, block and member commands on small tag files: what each
// writes, read back through the commands' --json and through SQLite, and the
// failures with their exit status, message and JSON error.
#include <gmock/gmock.h>

#include "tests/support/raw_sqlite.h"
#include "tests/support/write_lock.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Results put | between columns and ; after each row.
std::string Sqlite(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }

// Every row the symbol, block and member commands may change.
std::string TableState(const std::string& path) {
  // Eight queries, four tables for each of two resources. The newline after each keeps one table's
  // rows from running into the next's. ORDER BY 1 keeps the string the same from run to run.
  std::string state;
  for (const char* resource : {"PLC1", "PLC2"}) {
    for (const char* table : {"Tag List", "Structure", "Bounds", "Block"}) {
      state += Sqlite(path, std::string("SELECT * FROM [") + table + " " + resource + "] ORDER BY 1") + "\n";
    }
  }
  return state;
}

// Each test gets a fresh small tag file in path_.
class TagfileSymbolTest : public TagfileTest {
 protected:
  void SetUp() override {
    TagfileTest::SetUp();
    path_ = BuildSmallTagFile();
  }

  // Parses the JSON output, recording a failure on a nonzero exit or any stderr output without
  // stopping the test.
  nlohmann::json Json(const std::vector<std::string>& args) {
    const CommandResult result = RunJson(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return ParseJson(result.out);
  }

  std::string path_;
};

// Blanks are dropped from the address and it is stored as EW4. The names int, r, no and inserted
// are kept as the numbers 5, 2, 1 and 3, and both the number and the name are reported. plc1 is
// accepted in lower case.
TEST_F(TagfileSymbolTest, AddWritesTheGivenColumnsAndShowsWhatTheServerKept) {
  const nlohmann::json added = Json({"symbol",
                                     "add",
                                     path_,
                                     "plc1",
                                     "Valve",
                                     "--address",
                                     " IW 4 ",
                                     "--type",
                                     "int",
                                     "--access",
                                     "r",
                                     "--visible",
                                     "no",
                                     "--connection",
                                     "PN1",
                                     "--eu-hi",
                                     "27.5",
                                     "--eu-lo",
                                     "-3",
                                     "--source",
                                     "inserted",
                                     "--time",
                                     "2026-03-01T08:15:30"});
  const nlohmann::json expected = {{"name", "Valve"},     {"address", "EW4"},
                                   {"dataType", 5},       {"typeName", "INT"},
                                   {"blockType", ""},     {"timeStamp", "2026-03-01T08:15:30"},
                                   {"source", 3},         {"sourceName", "inserted"},
                                   {"connection", "PN1"}, {"visible", 1},
                                   {"visibleName", "no"}, {"access", 2},
                                   {"accessName", "r"},   {"euHi", 27.5},
                                   {"euLo", -3.0}};
  EXPECT_EQ(At(added, "/resource"), "PLC1") << "the name the server keeps";
  EXPECT_EQ(At(added, "/added"), expected);
  // SQLite holds the same numbers the record reports. -3 is stored as a real.
  EXPECT_EQ(Sqlite(path_,
                   "SELECT [Address], [Data Type], [Access], [Visible], [Source], [Connection], [EUHi], [EULo] "
                   "FROM [Tag List PLC1] WHERE [Symbol Name] = 'Valve'"),
            "EW4|5|2|1|3|PN1|27.5|-3.0;");
  EXPECT_EQ(At(Json({"symbol", "get", path_, "PLC1", "valve"}), "/symbol"), [&] {
    nlohmann::json found = expected;
    found["name"] = "valve";  // the name as asked for: the table compares names without regard to case
    return found;
  }());

  // A numeric --type is accepted: 2 is shown as BYTE. An address left unset prints its label
  // alone.
  const CommandResult plain = RunTagfile({"symbol", "add", path_, "PLC1", "Pump", "--type", "2", "--access", "rw"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_THAT(plain.out, AllOf(StartsWith("added the symbol Pump to the resource PLC1\n\nPump\n  Address\n"),
                               HasSubstr("\n  Data Type      2 (BYTE)\n"), HasSubstr("\n  Access         3 (rw)\n")));
}

// Motor starts with the row DB1,W0|4|3|2||100.0|-5.0 in the form below, so each expected row
// differs from it only in the columns named in changed.
TEST_F(TagfileSymbolTest, SetChangesOnlyTheNamedColumns) {
  struct Case {
    std::vector<std::string> options;
    nlohmann::json changed;
    std::string row;  // Address, Data Type, Access, Visible, Connection, EUHi, EULo afterwards
  };
  const Case cases[] = {
      {{"--address", "QB 2"}, {"address"}, "QB 2|4|3|2||100.0|-5.0;"},
      {{"--address", ""}, {"address"}, "|4|3|2||100.0|-5.0;"},
      {{"--type", "REAL", "--visible", "no"}, {"dataType", "visible"}, "DB1,W0|8|3|1||100.0|-5.0;"},
      {{"--access", "w", "--connection", "PN2"}, {"access", "connection"}, "DB1,W0|4|1|2|PN2|100.0|-5.0;"},
      {{"--eu-hi", "0", "--eu-lo", "1e3"}, {"euHi", "euLo"}, "DB1,W0|4|3|2||0.0|1000.0;"},
  };
  for (const Case& c : cases) {
    // &c - cases is the case's index, giving set0.ssd, set1.ssd and so on, one fresh file per
    // case.
    path_ = BuildSmallTagFile("set" + std::to_string(&c - cases) + ".ssd");
    std::vector<std::string> args = {"symbol", "set", path_, "PLC1", "Motor"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const nlohmann::json document = Json(args);
    EXPECT_EQ(At(document, "/changed"), c.changed) << c.options[0];
    // IFNULL makes a NULL and an empty string look alike, so "--address ''" shows an empty first
    // column either way. An EU high of 0 below an EU low of 1000 is accepted.
    EXPECT_EQ(Sqlite(path_,
                     "SELECT IFNULL([Address], ''), [Data Type], [Access], [Visible], IFNULL([Connection], ''), "
                     "[EUHi], [EULo] FROM [Tag List PLC1] WHERE [Symbol Name] = 'Motor'"),
              c.row)
        << c.options[0];
    // The record that set returns must equal what a later get reports.
    EXPECT_EQ(At(document, "/symbol"), At(Json({"symbol", "get", path_, "PLC1", "Motor"}), "/symbol"));
  }
}

// The three rows come in name order, and a name containing an apostrophe goes through both the
// commands and SQLite.
TEST_F(TagfileSymbolTest, SymbolsListsEveryRowWithWhatGetSymbolAnswers) {
  const nlohmann::json listed = Json({"symbols", path_, "PLC1"});
  const nlohmann::json symbols = At(listed, "/symbols");
  ASSERT_EQ(symbols.size(), 3U);
  EXPECT_EQ(At(symbols, "/0/name"), "DB1");
  EXPECT_EQ(At(symbols, "/1/name"), "Motor");
  EXPECT_EQ(At(symbols, "/2/name"), "O'Brien");
  // Every listed record must equal get's answer for that name.
  for (const nlohmann::json& symbol : symbols) {
    EXPECT_EQ(symbol, At(Json({"symbol", "get", path_, "PLC1", symbol.value("name", "")}), "/symbol"));
  }
  EXPECT_EQ(At(symbols, "/0/blockType"), "DB1");
  EXPECT_EQ(At(symbols, "/0/typeName"), "DB");
  EXPECT_EQ(At(symbols, "/2/accessName"), "r");
  EXPECT_EQ(At(symbols, "/1/euLo"), -5.0);

  // A resource without symbols gives an empty array in JSON and a sentence instead of a table in
  // plain mode.
  EXPECT_EQ(At(Json({"symbols", path_, "PLC2"}), "/symbols"), nlohmann::json::array());
  const CommandResult plain = RunTagfile({"symbols", path_, "PLC1"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_THAT(plain.out, MatchesRegex("SYMBOL +ADDRESS +TYPE +ACCESS (.|\n)*\nMotor +DB1,W0 +WORD +rw +yes (.|\n)*"
                                      "\nO'Brien +MW10 +INT +r +yes (.|\n)*"));
  EXPECT_EQ(RunTagfile({"symbols", path_, "PLC2"}).out, "the resource PLC2 has no symbols\n");

  EXPECT_EQ(At(Json({"symbol", "delete", path_, "PLC1", "O'Brien"}), "/deleted"), "O'Brien");
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name] FROM [Tag List PLC1] ORDER BY 1"), "DB1;Motor;");
}

// " DB 10 " is stored as DB10. The time given is kept as the block's time stamp.
TEST_F(TagfileSymbolTest, BlocksAreAddedChangedListedAndDeletedWithTheirMembers) {
  const nlohmann::json added = Json({"block", "add", path_, "PLC2", " DB 10 ", "--tag-name", "Line 1", "--size", "48",
                                     "--time", "2026-03-01T08:15:30"});
  EXPECT_EQ(At(added, "/added"),
            nlohmann::json(
                {{"blockType", "DB10"}, {"tagName", "Line 1"}, {"size", 48}, {"timeStamp", "2026-03-01T08:15:30"}}));
  // A --type member is terminal, with no block type and an empty dims array. WORD is data type 4.
  EXPECT_EQ(At(Json({"member", "add", path_, "PLC2", "DB10", "Level", "--level", "2", "--offset", "0", "--size", "16",
                     "--type", "WORD", "--connection", "PN1"}),
               "/added"),
            nlohmann::json::parse(R"({"name": "Level", "kind": "terminal", "level": 2, "offset": 0, "size": 16,
                                      "dataType": 4, "typeName": "WORD", "blockType": null, "connection": "PN1",
                                      "dims": []})"));
  // db10 finds DB10. A --struct member gets data type 32 (STRUCT), carries the struct name as its
  // block type, and reports one LO/HI pair for each dimension.
  EXPECT_EQ(At(Json({"member", "add", path_, "PLC2", "db10", "Pumps", "--level", "2", "--offset", "16", "--size", "32",
                     "--struct", "UDT1", "--dims", "0:9,1:3"}),
               "/added"),
            nlohmann::json::parse(R"({"name": "Pumps", "kind": "struct", "level": 2, "offset": 16, "size": 32,
                                      "dataType": 32, "typeName": "STRUCT", "blockType": "UDT1",
                                      "connection": null, "dims": [[0, 9], [1, 3]]})"));
  // Level 3 is accepted. The reply names the block as stored.
  EXPECT_EQ(At(Json({"member", "add", path_, "PLC2", "DB10", "Speed", "--level", "3", "--offset", "0", "--size", "16",
                     "--type", "INT"}),
               "/block"),
            "DB10");
  // A --block member also gets data type 32 and carries FB2 as its block type.
  EXPECT_EQ(Json({"member", "add", path_, "PLC2", "DB10", "Timer", "--level", "2", "--offset", "48", "--size", "8",
                  "--block", "FB2"})
                .value("block", ""),
            "DB10");
  // The block has its own level-1 row, holding its tag name, data type 64, size 48 and connection
  // ---. A --block member also gets connection --- where a struct member gets none. Array Dims
  // holds Pumps' dimension count.
  EXPECT_EQ(Sqlite(path_,
                   "SELECT [Level], [Symbol Name], [Data Type], IFNULL([Block Type], ''), [Size], [Offset], "
                   "[Array Dims], IFNULL([Connection], '') FROM [Structure PLC2] ORDER BY [ID]"),
            "1|Line 1|64|DB10|48|0|0|---;2|Level|4||16|0|0|PN1;2|Pumps|32|UDT1|32|16|2|;3|Speed|5||16|0|0|;"
            "2|Timer|32|FB2|8|48|0|---;");
  // Pumps has one Bounds row per dimension, numbered 1 and 2, joined to the member through ID.
  EXPECT_EQ(Sqlite(path_,
                   "SELECT s.[Symbol Name], b.[Dimension], b.[Low Bound], b.[High Bound] FROM [Bounds PLC2] b "
                   "JOIN [Structure PLC2] s ON s.[ID] = b.[ID] ORDER BY 2"),
            "Pumps|1|0|9;Pumps|2|1|3;");

  // An empty --tag-name clears the tag name. The time stamp is not touched.
  const nlohmann::json changed = Json({"block", "set", path_, "PLC2", "DB10", "--tag-name", "", "--size", "64"});
  EXPECT_EQ(At(changed, "/changed"), nlohmann::json({"tagName", "size"}));
  EXPECT_EQ(
      At(changed, "/block"),
      nlohmann::json({{"blockType", "DB10"}, {"tagName", ""}, {"size", 64}, {"timeStamp", "2026-03-01T08:15:30"}}));
  // A block needs no options.
  Json({"block", "add", path_, "PLC2", "DB11"});
  const nlohmann::json listed = Json({"blocks", path_, "PLC2"});
  ASSERT_EQ(At(listed, "/blocks").size(), 2U);
  EXPECT_EQ(At(listed, "/blocks/0"), At(changed, "/block"));
  EXPECT_EQ(At(listed, "/blocks/1/blockType"), "DB11");
  // "DB 11" finds DB11 because lookup ignores blanks.
  EXPECT_EQ(At(Json({"block", "get", path_, "PLC2", "DB 11"}), "/block"), At(listed, "/blocks/1"));
  const CommandResult plain = RunTagfile({"blocks", path_, "PLC2"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  // DB10's tag name is now empty, so its size follows the block name in the regex.
  EXPECT_THAT(plain.out,
              MatchesRegex("BLOCK +TAG NAME +SIZE +TIME STAMP\nDB10 +64 +2026-03-01 08:15:30\nDB11 (.|\n)*"));

  // Deleting DB10 removes its members and bounds along with it, while DB11's level-1 row stays.
  EXPECT_EQ(At(Json({"block", "delete", path_, "PLC2", "DB10"}), "/deleted"), "DB10");
  EXPECT_EQ(Sqlite(path_, "SELECT [Block Type] FROM [Block PLC2]"), "DB11;");
  EXPECT_EQ(Sqlite(path_, "SELECT [Level], [Block Type] FROM [Structure PLC2]"), "1|DB11;");
  EXPECT_EQ(Sqlite(path_, "SELECT count(*) FROM [Bounds PLC2]"), "0;");
}

TEST_F(TagfileSymbolTest, FailuresNameTheCauseAndLeaveTheFileAsItWas) {
  // DB5 exists before the snapshot, so the member cases can name a real block and the snapshot
  // already holds it.
  ASSERT_EQ(RunTagfile({"block", "add", path_, "PLC2", "DB5"}).exit_status, 0);
  const std::string before = TableState(path_);
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string message;  // the start of the one-line message
    nlohmann::json status;
  };
  // Level, offset and size form the complete placement part of member add.
  const std::vector<std::string> member = {"--level", "2", "--offset", "0", "--size", "16"};
  // Builds member add for member M in DB5 with only the options given.
  const auto member_add = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {"member", "add", path_, "PLC2", "DB5", "M"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  };
  // Puts the shared placement options first, so each case changes only the type options.
  const auto with_member = [&](std::vector<std::string> options) {
    options.insert(options.begin(), member.begin(), member.end());
    return member_add(options);
  };
  // motor collides with Motor and DB 5 with DB5 on add. A type of 0 lies outside 1 to 255, and
  // 1e999 is too large for a double. Level 1 belongs to the block's own row, so members start at
  // 2. Dims are refused when LO exceeds HI, when 40000 is given as HI, or when a trailing comma is
  // left.
  const Case cases[] = {
      {{"symbols", path_, "PLC9"}, 1, "no resource PLC9 in " + path_ + ": E_INVALIDARG (0x80070057)", "E_INVALIDARG"},
      {{"symbol", "add", path_, "PLC9", "X"}, 1, "no resource PLC9 in " + path_ + ": E_INVALIDARG", "E_INVALIDARG"},
      {{"blocks", path_, "PLC9"}, 1, "no resource PLC9 in " + path_ + ": E_INVALIDARG", "E_INVALIDARG"},
      {{"symbol", "get", path_, "PLC1", "Nothing"},
       1,
       "no symbol Nothing in the resource PLC1: E_ENTRYNOTFOUND (0xC0040215)",
       "E_ENTRYNOTFOUND"},
      {{"symbol", "set", path_, "PLC1", "Nothing", "--access", "r"},
       1,
       "no symbol Nothing in the resource PLC1: E_ENTRYNOTFOUND",
       "E_ENTRYNOTFOUND"},
      {{"symbol", "delete", path_, "PLC1", "Nothing"},
       1,
       "no symbol Nothing in the resource PLC1: E_ENTRYNOTFOUND",
       "E_ENTRYNOTFOUND"},
      {{"symbol", "add", path_, "PLC1", "motor"},
       1,
       "cannot add the symbol motor to the resource PLC1: E_DATABASEERROR (0xC0040212)",
       "E_DATABASEERROR"},
      {{"block", "add", path_, "PLC2", "DB 5"},
       1,
       "cannot add the block DB 5 to the resource PLC2: E_DATABASEERROR (0xC0040212)",
       "E_DATABASEERROR"},
      {{"block", "get", path_, "PLC2", "DB6"},
       1,
       "no block DB6 in the resource PLC2: E_ENTRYNOTFOUND (0xC0040215)",
       "E_ENTRYNOTFOUND"},
      {{"block", "delete", path_, "PLC2", "DB6"},
       1,
       "no block DB6 in the resource PLC2: E_ENTRYNOTFOUND",
       "E_ENTRYNOTFOUND"},
      {{"member", "add", path_, "PLC2", "DB6", "M", "--level", "2", "--offset", "0", "--size", "16", "--type", "INT"},
       1,
       "no block DB6 in the resource PLC2: E_ENTRYNOTFOUND",
       "E_ENTRYNOTFOUND"},
      {{"symbol", "add", path_, "PLC1", "X", "--type", "WORDS"},
       2,
       "option --type takes a data type name (BOOL, WORD, INT, REAL, ...) or a number from 1 to 255, not 'WORDS'",
       nullptr},
      {{"symbol", "add", path_, "PLC1", "X", "--type", "0"}, 2, "option --type takes a data type name", nullptr},
      {{"symbol", "set", path_, "PLC1", "Motor", "--access", "read"},
       2,
       "option --access takes r, w, rw, not 'read'",
       nullptr},
      {{"symbol", "set", path_, "PLC1", "Motor", "--visible", "true"},
       2,
       "option --visible takes yes, no, not 'true'",
       nullptr},
      {{"symbol", "set", path_, "PLC1", "Motor", "--source", "user"},
       2,
       "option --source takes mapped, edited, inserted, not 'user'",
       nullptr},
      {{"symbol", "set", path_, "PLC1", "Motor", "--eu-hi", "1e999"},
       2,
       "option --eu-hi needs a number such as 100 or -2.5, not '1e999'",
       nullptr},
      {{"symbol", "add", path_, "PLC1", "X", "--time", "2026-02-30"},
       2,
       "option --time needs a date such as 2026-12-16T09:30:00, not '2026-02-30'",
       nullptr},
      {{"symbol", "set", path_, "PLC1", "Motor"}, 2, "nothing to set: name at least one column", nullptr},
      {{"block", "set", path_, "PLC2", "DB5"}, 2, "nothing to set: name at least one property", nullptr},
      {{"block", "set", path_, "PLC2", "DB5", "--size", "-1"},
       2,
       "option --size needs a whole number of at least 0, not '-1'",
       nullptr},
      {member_add({"--level", "2", "--offset", "0", "--type", "INT"}), 2, "member add needs --size", nullptr},
      {with_member({}), 2, "member add needs exactly one of --type, --struct and --block", nullptr},
      {with_member({"--type", "INT", "--struct", "UDT1"}), 2,
       "member add needs exactly one of --type, --struct and --block", nullptr},
      {member_add({"--level", "1", "--offset", "0", "--size", "16", "--type", "INT"}), 2,
       "option --level needs a whole number of at least 2, not '1'", nullptr},
      {with_member({"--block", "FB1", "--connection", "PN1"}), 2, "option --connection does not go with --block",
       nullptr},
      {with_member({"--type", "INT", "--dims", "9:0"}), 2, "option --dims needs LO:HI pairs", nullptr},
      {with_member({"--type", "INT", "--dims", "0:40000"}), 2, "option --dims needs LO:HI pairs", nullptr},
      {with_member({"--type", "INT", "--dims", "0:9,"}), 2, "option --dims needs LO:HI pairs", nullptr},
      {{"symbol", "rename", path_, "PLC1", "Motor"},
       2,
       "unknown symbol command 'rename' (tagfile symbol --help lists them)",
       nullptr},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Prints the path as FILE, so the label stays short and the same from run to run.
    for (const std::string& arg : c.args) shown += arg == path_ ? "FILE " : arg + " ";
    const CommandResult plain = RunTagfile(c.args);
    EXPECT_EQ(plain.exit_status, c.exit_status) << shown;
    // The whole of stderr must be a single line.
    EXPECT_THAT(plain.err, AllOf(StartsWith("tagfile: " + c.message), MatchesRegex("[^\n]*\n"))) << shown;
    EXPECT_EQ(plain.out, "") << shown;

    const CommandResult json = RunJson(c.args);
    EXPECT_EQ(json.exit_status, c.exit_status) << shown;
    const nlohmann::json document = ParseJson(json.out);
    // Argument errors expect a null status.
    EXPECT_EQ(At(document, "/error/status"), c.status) << shown;
    EXPECT_EQ(json.err, "tagfile: " + At(document, "/error/message").get<std::string>() + "\n") << shown;
    // Not one of the failing runs, in either mode, may change a row.
    EXPECT_EQ(TableState(path_), before) << shown;
  }
}

TEST_F(TagfileSymbolTest, AWriteThatFindsTheFileLockedFailsWithTheStatusAndWritesNothing) {
  // The block add opens the file before the lock is taken, and it gives member add a block, DB5,
  // to fail on.
  ASSERT_EQ(RunTagfile({"block", "add", path_, "PLC2", "DB5"}).exit_status, 0);
  const std::string before = TableState(path_);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"symbol", "add", path_, "PLC1", "Valve", "--type", "INT"},
       "cannot add the symbol Valve to the resource PLC1: E_DATABASEERROR (0xC0040212)"},
      {{"block", "add", path_, "PLC2", "DB6"}, "cannot add the block DB6 to the resource PLC2: E_DATABASEERROR"},
      {{"member", "add", path_, "PLC2", "DB5", "M", "--level", "2", "--offset", "0", "--size", "16", "--type", "INT"},
       "cannot add the member M to the block DB5 of the resource PLC2: E_DATABASEERROR"},
  };
  {
    // The lock is held only inside this block, and the reruns after it expect it to be released.
    test_support::WriteLock lock(path_);
    ASSERT_TRUE(lock.Held());
    // Reading still goes on beside the lock.
    EXPECT_EQ(RunTagfile({"symbols", path_, "PLC1"}).exit_status, 0) << "reading goes on";
    for (const Case& c : cases) {
      const CommandResult result = RunTagfile(c.args);
      // All three writes fail with exit status 1 and report E_DATABASEERROR.
      EXPECT_EQ(result.exit_status, 1) << c.message;
      EXPECT_THAT(result.err, AllOf(StartsWith("tagfile: " + c.message), MatchesRegex("[^\n]*\n")));
    }
  }
  // No refused write reached the tables.
  EXPECT_EQ(TableState(path_), before);
  // Once the lock is gone each write succeeds, which shows that the lock alone caused the
  // failures.
  for (const Case& c : cases) EXPECT_EQ(RunTagfile(c.args).exit_status, 0) << "once the lock is gone: " << c.message;
}

}  // namespace
}  // namespace tagfile_test
