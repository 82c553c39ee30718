// tagfile's resource and connection commands on small tag files: what each
// writes, read back through the commands' --json and through SQLite, the
// failures with their exit status and message, and a write that meets
// another process holding the tag file's write lock.
#include <gmock/gmock.h>

#include "tests/support/raw_sqlite.h"
#include "tests/support/write_lock.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Shortens the helper's name. The results expected below put | between columns and ; after each
// row, and a statement that returns no rows gives an empty string.
std::string Sqlite(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }

// Everything the resource commands may change, as SQLite reads it.
std::string ResourceState(const std::string& path) {
  // Joins three query results into one string so that a before-and-after comparison catches any
  // change. The escaped underscores in the LIKE pattern match literally rather than as wildcards,
  // so only tables whose names start with __tf are skipped. Tables made or dropped for a resource
  // therefore show up here. ORDER BY 1 keeps the string the same from run to run when nothing
  // changed.
  return Sqlite(path, "SELECT * FROM Resource ORDER BY 1") +
         Sqlite(path,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE '\\_\\_tf%' ESCAPE '\\' "
                "ORDER BY 1") +
         Sqlite(path, "SELECT * FROM [Connection PLC1] ORDER BY 1");
}

// Each test starts from its own prepared plant.ssd, named by path_.
class TagfileResourceTest : public TagfileTest {
 protected:
  void SetUp() override {
    TagfileTest::SetUp();
    // Tests that need several fresh files replace path_ with another prepared file.
    path_ = Prepare("plant.ssd");
  }

  // The small tag file; PLC2 with a DCOM address, an instance, a moniker and
  // the default mark, PLC1 with the connections PN1 (default) and PN2.
  std::string Prepare(const std::string& name) {
    const std::string path = BuildSmallTagFile(name);
    // All three statements go in one call, and none returns rows, so anything but "" is a failure.
    // Afterwards PLC2 alone carries the default mark, PLC1 alone is dirty, and PN1 is PLC1's
    // default connection. The flags are stored as the strings 'True' and 'False', which the
    // commands report as JSON booleans.
    EXPECT_EQ(Sqlite(path,
                     "UPDATE Resource SET [DCOM Address] = 'host2', [Instance Name] = 'CPU2', "
                     "[Moniker] = '@HOST:host2!@Running:CPU2!variables', [Version] = 'Tessaro Net 1.0', "
                     "[Default Resource] = 'True', [Dirty Flag] = 'False', [Time Stamp] = 46372.5 "
                     "WHERE [Resource ID] = 'PLC2';"
                     "UPDATE Resource SET [Default Resource] = 'False', [Dirty Flag] = 'True' "
                     "WHERE [Resource ID] = 'PLC1';"
                     "INSERT INTO [Connection PLC1] VALUES ('PN1', 'True'), ('PN2', 'False')"),
              "");
    return path;
  }

  // Runs the command in JSON mode and parses what it prints. A nonzero exit or any stderr output
  // is recorded as a failure, but the test goes on and the output is still parsed.
  nlohmann::json Json(const std::vector<std::string>& args) {
    const CommandResult result = RunJson(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return ParseJson(result.out);
  }

  // The resource's record in the resources command's document.
  nlohmann::json Listed(const std::string& name) {
    // Runs resources afresh on each call, so the record reflects the file after any earlier write
    // in the test.
    return ElementWith(Json({"resources", path_}), "/resources", "name", name);
  }

  // The tag file the current test works on.
  std::string path_;
};

// PLC2's record is compared as a whole, so a missing or extra member fails. PLC1's checks pass
// value() a default opposite to the expected value, so a missing member fails too.
TEST_F(TagfileResourceTest, ResourcesListsEveryPropertyUnderItsName) {
  const nlohmann::json plc2 = Listed("PLC2");
  const nlohmann::json expected = {{"name", "PLC2"},
                                   {"kind", "controller"},
                                   {"vextPath", "/programs/line2.vext"},
                                   {"dcomAddress", "host2"},
                                   {"instanceName", "CPU2"},
                                   {"moniker", "@HOST:host2!@Running:CPU2!variables"},
                                   {"version", "Tessaro Net 1.0"},
                                   {"timeStamp", "2026-12-16T12:00:00"},
                                   {"default", true},
                                   {"dirtyFlag", false}};
  EXPECT_EQ(plc2, expected);
  const nlohmann::json plc1 = Listed("PLC1");
  EXPECT_EQ(plc1.value("kind", ""), "symbolic");
  EXPECT_EQ(plc1.value("default", true), false);
  EXPECT_EQ(plc1.value("dirtyFlag", false), true);

  // In plain text the default resource is marked after its name, labels are padded to one column,
  // and an empty value prints the label alone. The time stamp shows a space where the JSON has T.
  const CommandResult plain = RunTagfile({"resources", path_});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_THAT(plain.out, AllOf(StartsWith("File: " + path_ + "\nResources: 2\n"),
                               HasSubstr("\nPLC2 (default)\n  Kind           controller\n"
                                         "  Vext Path      /programs/line2.vext\n  DCOM Address   host2\n"),
                               HasSubstr("\nPLC1\n  Kind           symbolic\n  Vext Path      <Symbolic>\n"
                                         "  DCOM Address\n"),
                               HasSubstr("  Time Stamp     2026-12-16 12:00:00\n")));
}

// The name given, PLC.3, is stored without its dot. The --connection options are added in the
// order given.
TEST_F(TagfileResourceTest, AddMakesTheResourceWithItsTablesAndConnections) {
  const nlohmann::json added = Json({"resource", "add", path_, "PLC.3", "--dcom-address", "host3", "--instance", "CPU3",
                                     "--connection", "PN7", "--connection", "PN8"});
  const nlohmann::json resource = At(added, "/added");
  EXPECT_EQ(resource.value("name", ""), "PLC3") << "the name as the server keeps it";
  // With no --vext-path the resource gets <Symbolic>, like PLC1.
  EXPECT_EQ(resource.value("vextPath", ""), "<Symbolic>");
  // The moniker is built from the two options in the same pattern as PLC2's: host3 and CPU3 give
  // @HOST:host3!@Running:CPU3!variables.
  EXPECT_EQ(resource.value("moniker", ""), "@HOST:host3!@Running:CPU3!variables");
  // The first --connection becomes the default connection, and the rest are not defaults.
  EXPECT_EQ(At(resource, "/connections"),
            nlohmann::json::parse(R"([{"name": "PN7", "default": true}, {"name": "PN8", "default": false}])"));
  // The listing carries the same members as the add reply except connections, which resources does
  // not list.
  EXPECT_EQ(Listed("PLC3"), [&] {
    nlohmann::json listed = resource;
    listed.erase("connections");
    return listed;
  }());

  // Five tables whose names end in " PLC3" exist after the add.
  EXPECT_EQ(Sqlite(path_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE '% PLC3'"), "5;");
  EXPECT_EQ(Sqlite(path_, "SELECT * FROM [Connection PLC3] ORDER BY 1"), "PN7|True;PN8|False;");
  // The lower-case name finds the resource, and the reply names it as stored.
  const nlohmann::json connections = Json({"connections", path_, "plc3"});
  EXPECT_EQ(At(connections, "/resource"), "PLC3");
  EXPECT_EQ(At(connections, "/connections"), At(resource, "/connections"));

  // With a vext path the new resource is listed as controller, as PLC2 is. The first line repeats
  // the name as given because it differs from the stored one.
  const CommandResult plain = RunTagfile({"resource", "add", path_, "PLC.4", "--vext-path", "/programs/line4.vext"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_THAT(plain.out, AllOf(StartsWith("added the resource PLC4 to " + path_ + " (the name given was 'PLC.4')\n"),
                               HasSubstr("\n  Kind           controller\n")));
}

// changed lists the record members a command altered, not the options given. A --dcom-address also
// rewrites the moniker, but an explicit --moniker wins over the derived one. A date without a time
// reads as midnight. --dirty leaves PLC2's default mark as it was.
TEST_F(TagfileResourceTest, SetWritesTheNamedPropertiesAndLeavesTheOthers) {
  struct Case {
    std::vector<std::string> options;
    nlohmann::json changed;
    nlohmann::json expected;  // members of the resource's record afterwards
  };
  const Case cases[] = {
      {{"--vext-path", "/programs/new.vext"},
       {"vextPath"},
       {{"vextPath", "/programs/new.vext"}, {"kind", "controller"}, {"dcomAddress", "host2"}}},
      {{"--vext-path", ""}, {"vextPath"}, {{"vextPath", ""}}},
      {{"--dcom-address", "host9"},
       {"dcomAddress", "moniker"},
       {{"dcomAddress", "host9"}, {"moniker", "@HOST:host9!@Running:CPU2!variables"}}},
      {{"--instance", "CPU9", "--moniker", "@CPU9"},
       {"instanceName", "moniker"},
       {{"instanceName", "CPU9"}, {"moniker", "@CPU9"}}},
      {{"--version", "Tessaro Net 2.0"}, {"version"}, {{"version", "Tessaro Net 2.0"}}},
      {{"--timestamp", "2026-03-01T08:15:30"}, {"timeStamp"}, {{"timeStamp", "2026-03-01T08:15:30"}}},
      {{"--timestamp", "2024-02-29"}, {"timeStamp"}, {{"timeStamp", "2024-02-29T00:00:00"}}},
      {{"--dirty"}, {"dirtyFlag"}, {{"dirtyFlag", true}, {"default", true}}},
  };
  // Numbers the files set1.ssd, set2.ssd and so on, so each case starts from an unchanged file.
  int file = 0;
  for (const Case& c : cases) {
    path_ = Prepare(std::string("set").append(std::to_string(++file)).append(".ssd"));
    std::vector<std::string> args = {"resource", "set", path_, "PLC2"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const nlohmann::json document = Json(args);
    // Failures are labelled by the case's first option.
    EXPECT_EQ(At(document, "/changed"), c.changed) << c.options[0];
    const nlohmann::json listed = Listed("PLC2");
    // The record that set returns must equal what resources lists afterwards.
    EXPECT_EQ(At(document, "/resource"), listed) << c.options[0];
    // Only the members named in expected are checked. The null default makes a missing member fail
    // unless null was expected.
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(listed.value(key, nlohmann::json()), value) << key;
    EXPECT_EQ(Listed("PLC1").value("vextPath", ""), "<Symbolic>") << "another resource is left alone";
  }
}

// Marking plc1 clears PLC2's mark, so one row keeps True. Deleting PLC2 removes its row and every
// table whose name ends in " PLC2".
TEST_F(TagfileResourceTest, DefaultMovesTheMarkAndDeleteTakesTheTablesAlong) {
  EXPECT_EQ(At(Json({"resource", "default", path_, "plc1"}), "/default"), "PLC1");
  EXPECT_EQ(Sqlite(path_, "SELECT [Resource ID], [Default Resource] FROM Resource ORDER BY 1"),
            "PLC1|True;PLC2|False;");

  EXPECT_EQ(At(Json({"resource", "delete", path_, "PLC2"}), "/deleted"), "PLC2");
  EXPECT_EQ(Sqlite(path_, "SELECT [Resource ID] FROM Resource"), "PLC1;");
  EXPECT_EQ(Sqlite(path_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE '% PLC2'"), "0;");
  const nlohmann::json listed = Json({"resources", path_});
  EXPECT_EQ(At(listed, "/resources").size(), 1U);
}

// The connection name keeps its blanks and is added without the default mark.
TEST_F(TagfileResourceTest, ConnectionsAreAddedMadeDefaultAndDeleted) {
  EXPECT_EQ(At(Json({"connection", "add", path_, "PLC1", " PN 3 "}), "/added"),
            nlohmann::json({{"name", " PN 3 "}, {"default", false}}));
  EXPECT_EQ(At(Json({"connection", "default", path_, "PLC1", " PN 3 "}), "/default"), " PN 3 ");
  // Making " PN 3 " the default clears PN1's mark. The leading blank sorts it first.
  EXPECT_EQ(Sqlite(path_, "SELECT * FROM [Connection PLC1] ORDER BY 1"), " PN 3 |True;PN1|False;PN2|False;");

  const CommandResult listed = RunTagfile({"connections", path_, "PLC1"});
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  // The regex checks the header and the " PN 3 " row marked yes, and that the output ends with the
  // PN2 row.
  EXPECT_THAT(listed.out, MatchesRegex("CONNECTION +DEFAULT\n(.|\n)* PN 3  +yes\n(.|\n)*PN2\n"));

  const nlohmann::json deleted = Json({"connection", "delete", path_, "PLC1", " PN 3 "});
  EXPECT_EQ(At(deleted, "/deleted"), " PN 3 ");
  // Deleting the default connection hands the mark to no other: PN1 stays False.
  EXPECT_EQ(At(deleted, "/wasDefault"), true);
  EXPECT_EQ(Sqlite(path_, "SELECT * FROM [Connection PLC1] ORDER BY 1"), "PN1|False;PN2|False;");
  // The server's lookup by name ignores blanks and case.
  EXPECT_EQ(At(Json({"connection", "delete", path_, "PLC1", "p n2"}), "/deleted"), "PN2");
  EXPECT_EQ(At(Json({"connections", path_, "PLC1"}), "/connections"),
            nlohmann::json::parse(R"([{"name": "PN1", "default": false}])"));
}

// Each case runs once in plain mode and once in JSON mode, and neither run may change the file.
// Exit status 1 goes with a tag file status, whose name and code end the message. Status 2 goes
// with an argument error, which has a null JSON status. P.L.C.1 collides with PLC1 once its dots
// are dropped. pn1 collides with PN1 because connection names ignore case.
TEST_F(TagfileResourceTest, FailuresNameTheCauseAndLeaveTheFileAsItWas) {
  // Taken once; after every run the state must equal this.
  const std::string before = ResourceState(path_);
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string message;  // the start of the one-line message
    nlohmann::json status;
  };
  const Case cases[] = {
      {{"resource", "delete", path_, "PLC9"},
       1,
       "no resource PLC9 in " + path_ + ": E_INVALIDARG (0x80070057)",
       "E_INVALIDARG"},
      {{"resource", "set", path_, "PLC9", "--dirty"},
       1,
       "no resource PLC9 in " + path_ + ": E_INVALIDARG",
       "E_INVALIDARG"},
      {{"connections", path_, "PLC9"}, 1, "no resource PLC9 in " + path_ + ": E_INVALIDARG", "E_INVALIDARG"},
      {{"resource", "add", path_, "PLC1"},
       1,
       "cannot add the resource PLC1 to " + path_ + ": E_ALREADYEXISTS (0xC0040211)",
       "E_ALREADYEXISTS"},
      {{"resource", "add", path_, "P.L.C.1"},
       1,
       "cannot add the resource P.L.C.1 to " + path_ + ": E_ALREADYEXISTS",
       "E_ALREADYEXISTS"},
      {{"connection", "delete", path_, "PLC1", "PN9"},
       1,
       "no connection PN9 in the resource PLC1: E_ENTRYNOTFOUND (0xC0040215)",
       "E_ENTRYNOTFOUND"},
      {{"connection", "default", path_, "PLC2", "PN1"},
       1,
       "no connection PN1 in the resource PLC2: E_ENTRYNOTFOUND",
       "E_ENTRYNOTFOUND"},
      {{"connection", "add", path_, "PLC1", "pn1"},
       1,
       "cannot add the connection pn1 to the resource PLC1: it has one of that name: E_DATABASEERROR (0xC0040212)",
       "E_DATABASEERROR"},
      {{"resource", "set", path_, "PLC1", "--timestamp", "2026-02-30"},
       2,
       "option --timestamp needs a date such as 2026-12-16T09:30:00, not '2026-02-30'",
       nullptr},
      {{"resource", "set", path_, "PLC1", "--timestamp", "16.12.2026"},
       2,
       "option --timestamp needs a date such as 2026-12-16T09:30:00, not '16.12.2026'",
       nullptr},
      {{"resource", "set", path_, "PLC1"}, 2, "nothing to set: name at least one property", nullptr},
      {{"resource", "add", path_}, 2, "missing arguments", nullptr},
      {{"resource", "rename", path_, "PLC1"},
       2,
       "unknown resource command 'rename' (tagfile resource --help lists them)",
       nullptr},
  };
  for (const Case& c : cases) {
    // Labels failures by the first two arguments.
    const std::string shown = c.args[0] + " " + c.args[1];
    const CommandResult plain = RunTagfile(c.args);
    EXPECT_EQ(plain.exit_status, c.exit_status) << shown;
    // gmock's MatchesRegex must match the whole string, so stderr must be exactly one line.
    EXPECT_THAT(plain.err, AllOf(StartsWith("tagfile: " + c.message), MatchesRegex("[^\n]*\n"))) << shown;
    // A failing command prints nothing on stdout in plain mode.
    EXPECT_EQ(plain.out, "") << shown;

    const CommandResult json = RunJson(c.args);
    EXPECT_EQ(json.exit_status, c.exit_status) << shown;
    // In JSON mode the failure still prints a document on stdout, and its error member carries the
    // status.
    const nlohmann::json document = ParseJson(json.out);
    EXPECT_EQ(At(document, "/error/status"), c.status) << shown;
    // stderr repeats the document's message word for word.
    EXPECT_EQ(json.err, "tagfile: " + At(document, "/error/message").get<std::string>() + "\n") << shown;
    EXPECT_EQ(ResourceState(path_), before) << shown;
  }
}

// The cause the server gives follows the status code on the same line as the failure message.
TEST_F(TagfileResourceTest, ARefusedAddEndsWithTheCauseTheServerGives) {
  struct Case {
    std::vector<std::string> args;
    std::string cause;
  };
  const Case cases[] = {
      {{"resource", "add", path_, "P.L.C.1"}, ": E_ALREADYEXISTS (0xC0040211): a resource named 'PLC1' exists\n"},
      {{"connection", "add", path_, "PLC1", "pn1"},
       ": E_DATABASEERROR (0xC0040212): UNIQUE constraint failed: Connection PLC1.Connection\n"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.args[0] + " " + c.args[1];
    const CommandResult plain = RunTagfile(c.args);
    EXPECT_EQ(plain.exit_status, 1) << shown;
    EXPECT_THAT(plain.err, EndsWith(c.cause)) << shown;
  }
}

// pn1 equals PN1 when case is ignored, so it is left out while PN1 and PN2 are added. The resource
// is kept, yet the command exits 1. The JSON error has a null status because no tag file status
// caused the omission.
TEST_F(TagfileResourceTest, ConnectionsThatCouldNotBeAddedAreNamedBesideTheNewResource) {
  const CommandResult result =
      RunJson({"resource", "add", path_, "PLC5", "--connection", "PN1", "--connection", "pn1", "--connection", "PN2"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "tagfile: added the resource PLC5 to " + path_ +
                            " without the connections pn1 (given twice, or refused by the tag file)\n");
  const nlohmann::json document = ParseJson(result.out);
  EXPECT_EQ(At(document, "/added/name"), "PLC5");
  EXPECT_EQ(At(document, "/added/connections"),
            nlohmann::json::parse(R"([{"name": "PN1", "default": true}, {"name": "PN2", "default": false}])"));
  EXPECT_EQ(At(document, "/error/status"), nullptr);
}

// The three runs below check the status of the last command each time, not a lasting outcome.
TEST_F(TagfileResourceTest, AWriteThatFindsTheFileLockedFailsWithTheStatusAndWritesNothing) {
  // A first open switches the file to the write-ahead log, so that readers
  // go on beside the writer.
  ASSERT_EQ(RunTagfile({"resources", path_}).exit_status, 0);
  // The snapshot is taken after that first open, so what the open itself writes is not counted.
  const std::string before = ResourceState(path_);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"resource", "add", path_, "PLC3"},
       "cannot add the resource PLC3 to " + path_ + ": E_DATABASEERROR (0xC0040212)"},
      {{"resource", "delete", path_, "PLC2"},
       "cannot delete the resource PLC2 from " + path_ + ": E_FAIL (0x80004005)"},
  };
  {
    // The lock lives only in this block, and the runs after the block expect it to be gone by
    // then.
    test_support::WriteLock lock(path_);
    ASSERT_TRUE(lock.Held());
    // A read still succeeds while another process holds the write lock.
    EXPECT_EQ(RunTagfile({"resources", path_}).exit_status, 0) << "reading goes on";
    for (const Case& c : cases) {
      const CommandResult result = RunTagfile(c.args);
      // Add and delete report different statuses, E_DATABASEERROR and E_FAIL, when they meet the
      // lock.
      EXPECT_EQ(result.exit_status, 1) << c.message;
      EXPECT_THAT(result.err, AllOf(StartsWith("tagfile: " + c.message), MatchesRegex("[^\n]*\n")));
    }
  }
  // Neither refused write left a trace.
  EXPECT_EQ(ResourceState(path_), before);
  // With the lock gone the same commands succeed, which shows that the lock caused the failures.
  // The add of PLC3 runs before the delete of PLC2.
  for (const Case& c : cases) EXPECT_EQ(RunTagfile(c.args).exit_status, 0) << "once the lock is gone: " << c.message;
}

}  // namespace
}  // namespace tagfile_test
