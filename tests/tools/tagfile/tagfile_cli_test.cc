// tagfile's command line: options checked before anything runs, --version,
// the width of every help text, and create's refusal to replace a file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/raw_sqlite.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The whole file as raw bytes, for a byte-for-byte comparison before and after a refused create.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line of `text` longer than `columns`, or empty.
std::string LineWiderThan(const std::string& text, std::size_t columns) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // size() counts bytes, not display columns, so a non-ASCII letter counts more than once.
    if (line.size() > columns) return line;
  }
  return {};
}

TEST_F(TagfileTest, CommandLineMistakesAreNamedInOneLineBeforeAnythingRuns) {
  const std::string path = folder_.File("never.ssd");
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the whole of standard error
  };
  // Mistakes are also found after the file path and in the middle of the arguments. --depth=3 is
  // reported as --depth, and hex, a plus sign, an exponent and a value beyond range are each
  // refused as a whole number.
  const Case cases[] = {
      {{"--bogus", "info", path}, "tagfile: unknown option --bogus\n"},
      {{"info", path, "--bogus"}, "tagfile: unknown option --bogus\n"},
      {{"browse", path, "--depth=3"}, "tagfile: unknown option --depth\n"},
      {{"info", "--module"}, "tagfile: option --module needs a value\n"},
      {{"info", path, "create"}, "tagfile: unexpected argument 'create'\n"},
      {{"generate", path, "--size", "s"}, "tagfile: --size must be S, M or L, not 's'\n"},
      {{"generate", path, "--size", "S", "--seed", "0x10"},
       "tagfile: option --seed needs a whole number of at least 0, not '0x10'\n"},
      {{"generate", path, "--size", "S", "--blocks", "+5"},
       "tagfile: option --blocks needs a whole number of at least 0, not '+5'\n"},
      {{"generate", path, "--size", "S", "--members", "1e3"},
       "tagfile: option --members needs a whole number of at least 0, not '1e3'\n"},
      {{"generate", path, "--size", "S", "--symbols", "99999999999999999999"},
       "tagfile: option --symbols needs a whole number of at least 0, not '99999999999999999999'\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunTagfile(c.args);
    // Exit status 2 marks a command-line mistake. The message is the whole of standard error, and
    // nothing goes to standard output.
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
  }
  // No case created the file; this is checked once, after all of them.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TagfileTest, VersionNamesTheTool) {
  const CommandResult result = RunTagfile({"--version"});
  EXPECT_EQ(result.exit_status, 0);
  // Three dotted numbers and a newline, nothing more.
  EXPECT_THAT(result.out, MatchesRegex("tagfile [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

TEST_F(TagfileTest, EveryHelpFitsEightyColumns) {
  // The empty command stands for tagfile --help itself.
  for (const char* command : {"",
                              "create",
                              "info",
                              "generate",
                              "lookup-table",
                              "lookup",
                              "browse",
                              "attrs",
                              "register",
                              "resources",
                              "resource",
                              "resource add",
                              "resource set",
                              "resource delete",
                              "resource default",
                              "connections",
                              "connection",
                              "connection add",
                              "connection delete",
                              "connection default",
                              "symbols",
                              "symbol",
                              "symbol add",
                              "symbol get",
                              "symbol set",
                              "symbol delete",
                              "blocks",
                              "block",
                              "block add",
                              "block get",
                              "block set",
                              "block delete",
                              "member",
                              "member add"}) {
    std::vector<std::string> args;
    std::istringstream words(command);
    // Splits on spaces, so "resource add" runs as tagfile resource add --help.
    for (std::string word; words >> word;) args.push_back(word);
    args.push_back("--help");
    const CommandResult help = RunTagfile(args);
    EXPECT_EQ(help.exit_status, 0) << command;
    // For the empty command this looks for "Usage: tagfile " alone.
    EXPECT_THAT(help.out, HasSubstr("Usage: tagfile " + std::string(command))) << command;
    EXPECT_EQ(LineWiderThan(help.out, 80), "") << command;
  }
}

TEST_F(TagfileTest, CreateRefusesAnExistingFileUnlessForced) {
  const std::string path = BuildSmallTagFile();
  const std::string before = FileText(path);
  // The server's Create would take a file whose name differs in case only
  // for the one meant.
  const std::string other_case = folder_.File("PLANT.ssd");
  for (const std::string& named : {path, other_case}) {
    const CommandResult refused = RunTagfile({"create", named});
    EXPECT_EQ(refused.exit_status, 1) << named;
    // Both refusals name the file that exists, path, even when the other spelling was asked for.
    EXPECT_EQ(refused.err, "tagfile: cannot create " + named + ": " + path + " exists (--force replaces it)\n");
    // The refused create left the file byte for byte as it was.
    EXPECT_EQ(FileText(path), before) << named;
  }

  const CommandResult forced = RunTagfile({"create", path, "--force"});
  ASSERT_EQ(forced.exit_status, 0) << forced.err;
  const CommandResult info = RunTagfile({"info", path});
  // --force replaced the built file with a new one that holds no resources.
  EXPECT_THAT(info.out, HasSubstr("Resources: 0"));
}

TEST_F(TagfileTest, AFileThatCannotBeOpenedIsNamedWithTheCause) {
  const std::string folder = folder_.File("folder.ssd");
  std::filesystem::create_directory(folder);
  const std::string empty = folder_.File("empty.ssd");
  // Creates a file of zero bytes.
  std::ofstream(empty).close();
  const std::string text = folder_.File("notes.ssd");
  std::ofstream(text) << "This is a text file, not a tag file.\n";
  struct Case {
    std::string path;
    std::string cause;
  };
  // The causes differ by what is at the path: nothing, a missing folder, a folder, an empty file
  // or a text file.
  const Case cases[] = {
      {folder_.File("missing.ssd"), "the file does not exist"},
      {folder_.File("gone/plant.ssd"), "the folder " + folder_.File("gone") + " does not exist"},
      {folder, "it is a folder, not a tag file"},
      {empty, "the file is empty, not a tag file"},
      {text, "the file is not a database"},
  };
  for (const Case& c : cases) {
    // Each command that opens the file reports the same cause with exit status 1.
    for (const char* command : {"info", "lookup-table", "browse"}) {
      const CommandResult result = RunTagfile({command, c.path});
      EXPECT_EQ(result.exit_status, 1) << command << " " << c.path;
      EXPECT_EQ(result.err, "tagfile: cannot open " + c.path + ": " + c.cause + ": E_DATABASEERROR (0xC0040212)\n")
          << command;
    }
  }
}

TEST_F(TagfileTest, LookupTableCountsTheEntriesItWrote) {
  const std::string path = BuildSmallTagFile();
  const CommandResult made = RunTagfile({"lookup-table", path});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  // Motor, O'Brien and the member DB1\Speed.
  EXPECT_EQ(made.out, "generated the Lookup Table of " + path + ": 3 entries\n");
  const CommandResult json = RunJson({"lookup-table", path});
  // The JSON output carries the same count under "entries".
  EXPECT_THAT(json.out, HasSubstr("\"entries\": 3"));
}

TEST_F(TagfileTest, LookupTableOfBlocksWithoutMembersIsEmptyAndFine) {
  const std::string path = folder_.File("blocks.ssd");
  tag_file_test::TagFileBuilder builder(path);
  builder.AddResource("PLC1").AddSymbol("PLC1", "DB1", "DB1").AddMember("PLC1", 1, 1, "DB1");
  builder.Database().Execute("UPDATE [Tag List PLC1] SET [Data Type] = 25, [Block Type] = 'DB1'");
  builder.Close();
  // Zero entries is still success: exit status 0, with the count in the message.
  const CommandResult made = RunTagfile({"lookup-table", path});
  EXPECT_EQ(made.exit_status, 0) << made.err;
  EXPECT_EQ(made.out, "generated the Lookup Table of " + path + ": 0 entries\n");
}

TEST_F(TagfileTest, LookupTableNamesTheResourcesItLeftOut) {
  const std::string path = BuildSmallTagFile();
  // Without PLC2's Structure table the run fails with exit status 1, and the message names PLC2
  // and the cause.
  ASSERT_EQ(test_support::RawSql(path, "DROP TABLE [Structure PLC2]"), "");
  const CommandResult result = RunTagfile({"lookup-table", path});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "tagfile: the Lookup Table of " + path +
                            " lacks the entries of PLC2: their tables could not be read: S_FALSE (0x00000001)\n");
}

}  // namespace
}  // namespace tagfile_test
