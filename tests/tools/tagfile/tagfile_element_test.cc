// tagfile get and set: the properties of one element of the tree, read and
// written through the server object's tree cursor, checked through the
// commands' --json and through SQLite.
#include <gmock/gmock.h>

#include "tests/support/raw_sqlite.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Reads the file straight through SQLite, apart from the tool, so the tests see what was really
// stored.
std::string Sqlite(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }

// Both resources' Tag List and Structure tables, each ordered by its first column and joined with
// newlines. Two snapshots are equal only when no row of these four tables changed.
std::string TableState(const std::string& path) {
  std::string state;
  for (const char* resource : {"PLC1", "PLC2"}) {
    for (const char* table : {"Tag List", "Structure"}) {
      state += Sqlite(path, std::string("SELECT * FROM [") + table + " " + resource + "] ORDER BY 1") + "\n";
    }
  }
  return state;
}

class TagfileElementTest : public TagfileTest {
 protected:
  // PLC2 gains the symbol Valve at Q0.1 and the connection PN1. The get cases for PLC2 and
  // PLC2/Valve and the address change expect both.
  void SetUp() override {
    TagfileTest::SetUp();
    path_ = BuildSmallTagFile();
    // A symbol of the controller resource, whose addresses may be set.
    ASSERT_EQ(Sqlite(path_,
                     "INSERT INTO [Tag List PLC2] ([Symbol Name], [Address], [Visible], [Access]) "
                     "VALUES ('Valve', 'Q0.1', 2, 1);"
                     "INSERT INTO [Connection PLC2] VALUES ('PN1', 'True');"),
              "");
  }

  // Requires status 0 and an empty stderr before parsing, so a failing command shows its error
  // text in the test output.
  nlohmann::json Json(const std::vector<std::string>& args) {
    const CommandResult result = RunJson(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return ParseJson(result.out);
  }

  std::string path_;
};

TEST_F(TagfileElementTest, GetShowsThePropertiesOfEachLevel) {
  struct Case {
    const char* position;
    nlohmann::json properties;
  };
  // The empty position is the root. Connection is null at the root and PLC1, PN1 at PLC2 (added in
  // SetUp), and "" at symbols and members; O'Brien covers a quote inside a name.
  const Case cases[] = {
      {"", {{"visible", "yes"}, {"access", "rw"}, {"address", ""}, {"connection", nullptr}}},
      {"PLC1", {{"visible", "yes"}, {"access", "rw"}, {"address", ""}, {"connection", nullptr}}},
      {"PLC2", {{"visible", "yes"}, {"access", "rw"}, {"address", ""}, {"connection", "PN1"}}},
      {"PLC1/O'Brien", {{"visible", "yes"}, {"access", "r"}, {"address", "MW10"}, {"connection", ""}}},
      {"PLC2/Valve", {{"visible", "yes"}, {"access", "w"}, {"address", "Q0.1"}, {"connection", ""}}},
      {"PLC1/DB1/Speed", {{"visible", "yes"}, {"access", "rw"}, {"address", ""}, {"connection", ""}}},
  };
  for (const Case& c : cases) {
    // update merges the properties into file and position, and the whole object must match, so an
    // extra key also fails.
    nlohmann::json expected = {{"file", path_}, {"position", c.position}};
    expected.update(c.properties);
    EXPECT_EQ(Json({"get", path_, c.position}), expected) << c.position;
  }
  const CommandResult plain = RunTagfile({"get", path_, ""});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  // Without --json the same root properties print as aligned lines, with the missing connection
  // spelled out.
  EXPECT_EQ(plain.out,
            "the root\n  Visible        yes\n  Access         rw\n  Address        \n"
            "  Connection     (none at this level)\n");
}

TEST_F(TagfileElementTest, SetWritesTheElementsRowsAndShowsThePropertiesAfterwards) {
  const nlohmann::json after =
      Json({"set", path_, "PLC1/DB1", "--visible", "no", "--access", "r", "--connection", "PN 2"});
  EXPECT_EQ(after.value("visible", ""), "no");
  EXPECT_EQ(after.value("access", ""), "r");
  EXPECT_EQ(after.value("connection", ""), "PN 2");
  // The symbol's row and the top row of its tree; Visible also the member below.
  EXPECT_EQ(Sqlite(path_, "SELECT [Visible], [Access], [Connection] FROM [Tag List PLC1] WHERE [Symbol Name] = 'DB1'"),
            "1|2|PN 2;");
  // Stored codes: --visible no is written as 1 and --access r as 2. The member row, ID 2, keeps
  // Access 3 and a NULL Connection.
  EXPECT_EQ(Sqlite(path_, "SELECT [ID], [Visible], [Access], [Connection] FROM [Structure PLC1] ORDER BY [ID]"),
            "1|1|2|PN 2;2|1|3|NULL;");
  EXPECT_EQ(At(Json({"set", path_, "PLC2/Valve", "--address", "Q4.0"}), "/address"), "Q4.0");
  EXPECT_EQ(Sqlite(path_, "SELECT [Address] FROM [Tag List PLC2]"), "Q4.0;");
}

TEST_F(TagfileElementTest, FailuresNameTheCauseAndWriteNothing) {
  // One snapshot taken before every case lets a single comparison at the end show that no failing
  // command wrote to any of the four tables.
  const std::string before = TableState(path_);
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string message;
  };
  // Status 1 is for what the file does not allow: a missing element, a property the level lacks,
  // the empty step in PLC1//Motor. Status 2 is for bad usage: an invalid --visible value or
  // nothing to set.
  const Case cases[] = {
      {{"set", path_, "PLC1/DB1/Nope", "--visible", "no"}, 1, "cannot set the visibility of PLC1/DB1/Nope"},
      {{"set", path_, "PLC1/Motor", "--address", "MW2"}, 1, "cannot set the address of PLC1/Motor"},
      {{"set", path_, "PLC1", "--address", "MW2"}, 1, "cannot set the address of PLC1: it has none"},
      {{"set", path_, "PLC1/Motor", "--visible", "maybe"}, 2, "option --visible"},
      {{"set", path_, "PLC1/Motor"}, 2, "nothing to set"},
      {{"get", path_, "PLC1/Nope"}, 1, "no element PLC1/Nope"},
      {{"get", path_, "PLC1//Motor"}, 1, "cannot read the element PLC1//Motor"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunTagfile(c.args);
    // c.args[2] is the position, which labels each case.
    EXPECT_EQ(result.exit_status, c.exit_status) << c.args[2];
    EXPECT_THAT(result.err, StartsWith("tagfile: ")) << c.args[2];
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.args[2];
  }
  EXPECT_EQ(TableState(path_), before);
}

}  // namespace
}  // namespace tagfile_test
