// tagfile generate with explicit tiny counts, and the commands that read what
// it wrote.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "generator/data_set.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Builds the data set spec that TinyArgs asks for on the command line, so ExpectedCounts gives the
// counts the run should write; a field changed here without the matching flag in TinyArgs, or the
// reverse, breaks every count comparison.
dataset::DataSetSpec TinySpec() {
  dataset::DataSetSpec spec = dataset::SpecForSize("S");
  spec.resources = 2;
  spec.symbolic_resources = 1;
  spec.symbols_per_resource = 7;
  spec.blocks_per_resource = 2;
  spec.members_per_block = 5;
  spec.seed = 42;
  return spec;
}

// "generate" comes first, so callers can put "--json" in front of the whole list, and the
// standalone generator test can drop that first element to get the generator's own arguments.
std::vector<std::string> TinyArgs(const std::string& path) {
  return {"generate",   path, "--size",    "S", "--seed",   "42", "--resources", "2",
          "--symbolic", "1",  "--symbols", "7", "--blocks", "2",  "--members",   "5"};
}

TEST_F(TagfileTest, GenerateCreatesAMissingFileAndWritesTheExpectedCounts) {
  const std::string path = folder_.File("generated.ssd");
  const dataset::DataSetCounts expected = dataset::ExpectedCounts(TinySpec());
  std::vector<std::string> args = TinyArgs(path);
  args.insert(args.begin(), "--json");
  // Standard error is a pipe here rather than a terminal, which is why the run may print nothing
  // to it.
  CommandResult generated = RunTagfile(args);
  ASSERT_EQ(generated.exit_status, 0) << generated.err;
  const nlohmann::json document = ParseJson(generated.out);
  EXPECT_EQ(At(document, "/created"), true);
  EXPECT_EQ(At(document, "/counts/symbols"), expected.symbols);
  EXPECT_EQ(At(document, "/counts/members"), expected.members);
  EXPECT_EQ(generated.err, "") << "no progress bar when standard error is no terminal";

  CommandResult info = RunTagfile({"info", path});
  ASSERT_EQ(info.exit_status, 0) << info.err;
  // MatchesRegex must match the whole output, so "(.|\n)*" takes any lines around the row, and the
  // leading "\n" ties the row to the start of a line.
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nPLC1 +symbolic +<Symbolic>\n(.|\n)*"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nPLC2 +controller +(.|\n)*"));
  // Each resource's Tag List holds its plain symbols and its block symbols.
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nTag List PLC2 +9\n(.|\n)*"));
  // 12 is 2 blocks times 5 members, plus one level-1 row for each block, as the Structure rows of
  // the map tests show; likewise 9 for PLC2's Tag List is 7 plain symbols plus 2 block symbols.
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nStructure PLC1 +12\n(.|\n)*"));
}

TEST_F(TagfileTest, GenerateIntoAFileThatHoldsTheResourcesFails) {
  const std::string path = folder_.File("twice.ssd");
  ASSERT_EQ(RunTagfile(TinyArgs(path)).exit_status, 0);
  // The second run finds the resources the first one wrote, so it must refuse and exit with status
  // 1.
  CommandResult again = RunTagfile(TinyArgs(path));
  EXPECT_EQ(again.exit_status, 1);
  EXPECT_THAT(again.err, HasSubstr("tagfile: cannot generate into " + path));
}

// Reads the whole file as raw bytes, so a refused run that rewrote even identical rows would still
// show up as a difference.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(TagfileTest, GenerateIntoAFileThatHoldsResourcesOrTheirTablesSaysHowToGoOn) {
  // A whole data set; a resource's tables without its Resource row, as a run
  // cut short may leave them.
  const std::string filled = folder_.File("filled.ssd");
  ASSERT_EQ(RunTagfile(TinyArgs(filled)).exit_status, 0);
  const std::string tables_only = folder_.File("tables.ssd");
  {
    tag_file_test::TagFileBuilder builder(tables_only);
    // Builder scope: the builder's lifetime ends before tagfile opens the same file.
    builder.AddResource("PLC1");
    // Removing only the Resource rows keeps PLC1's own tables, the state a run stopped partway
    // leaves behind.
    builder.Database().Execute("DELETE FROM [Resource]");
    builder.Close();
  }
  for (const std::string& path : {filled, tables_only}) {
    const std::string before = FileBytes(path);
    CommandResult again = RunTagfile(TinyArgs(path));
    EXPECT_EQ(again.exit_status, 1);
    // The whole of standard error must be this one line; ".*" leaves room for the hint about an
    // interrupted run that is checked on its own just below.
    EXPECT_THAT(again.err,
                MatchesRegex("tagfile: cannot generate into " + path +
                             ": the file already holds resources.*; recreate it with 'tagfile create --force " + path +
                             "' and generate again\n"));
    EXPECT_THAT(again.err, HasSubstr("interrupted run"));
    EXPECT_EQ(again.out, "");
    // A refusal writes nothing, so the file must be byte for byte as before.
    EXPECT_EQ(FileBytes(path), before) << "nothing is written";
  }

  // A file whose only table besides the Resource table is an empty Lookup
  // Table holds no resources: the data set goes in.
  const std::string with_lookup_table = folder_.File("lookup-only.ssd");
  ASSERT_EQ(RunTagfile({"create", with_lookup_table}).exit_status, 0);
  // This leaves a file whose only table besides Resource is an empty Lookup Table, which must not
  // count as holding resources.
  ASSERT_EQ(RunTagfile({"lookup-table", with_lookup_table}).exit_status, 0);
  CommandResult generated = RunTagfile(TinyArgs(with_lookup_table));
  EXPECT_EQ(generated.exit_status, 0) << generated.err;
}

TEST_F(TagfileTest, LookupTableFillsTheLookupTableOfAGeneratedFile) {
  const std::string path = folder_.File("lookup.ssd");
  ASSERT_EQ(RunTagfile(TinyArgs(path)).exit_status, 0);
  const dataset::DataSetCounts expected = dataset::ExpectedCounts(TinySpec());
  // The entry count in the message must equal the count ExpectedCounts derives from TinySpec.
  CommandResult made = RunTagfile({"lookup-table", path});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  EXPECT_EQ(made.out,
            "generated the Lookup Table of " + path + ": " + std::to_string(expected.lookup_entries) + " entries\n");

  CommandResult info = RunJson({"info", path});
  ASSERT_EQ(info.exit_status, 0) << info.err;
  // The info JSON reports the row count of each table under its name, so the Lookup Table's rows
  // must equal the entries just reported.
  EXPECT_EQ(At(ParseJson(info.out), "/tables/Lookup Table"), expected.lookup_entries);
}

TEST_F(TagfileTest, TfgenerateAloneWritesWhatTagfileGenerateWrites) {
  const std::string by_tagfile = folder_.File("by-tagfile.ssd");
  const std::string alone = folder_.File("alone.ssd");
  // Each pass compares one output form: plain first, then JSON.
  for (bool json : {false, true}) {
    std::vector<std::string> args = TinyArgs(by_tagfile);
    if (json) args.insert(args.begin(), "--json");
    CommandResult via_tagfile = RunTagfile(args);
    ASSERT_EQ(via_tagfile.exit_status, 0) << via_tagfile.err;
    args = TinyArgs(alone);
    // Dropping "generate" gives the generator's own arguments; "--json" then goes at the end for
    // it, instead of in front as for tagfile.
    args.erase(args.begin());
    if (json) args.push_back("--json");
    CommandResult direct = RunProgram(TAGFILE_GENERATOR_BINARY, args);
    ASSERT_EQ(direct.exit_status, 0) << direct.err;
    std::string expected = via_tagfile.out;
    // The two outputs may differ only in the file name, so the first occurrence of one path is
    // swapped for the other.
    expected.replace(expected.find(by_tagfile), by_tagfile.size(), alone);
    EXPECT_EQ(direct.out, expected);
    // Both files are removed so the JSON pass generates into missing files again rather than into
    // filled ones, which would be refused.
    std::filesystem::remove(by_tagfile);
    std::filesystem::remove(alone);
  }

  // An unknown size is a command-line error (status 2), and it is caught before any file is
  // created.
  CommandResult wrong = RunProgram(TAGFILE_GENERATOR_BINARY, {alone, "--size", "XL"});
  EXPECT_EQ(wrong.exit_status, 2);
  EXPECT_EQ(wrong.err, "tfgenerate: --size must be S, M or L, not 'XL'\n");
  EXPECT_FALSE(std::filesystem::exists(alone)) << "a command-line mistake creates no file";
}

// A stand-in generator: a shell script in the test's folder.
std::string Script(const std::string& path, const std::string& body) {
  // The temporary stream is flushed and closed at the end of this statement, before the
  // permissions change; owner_all makes the script executable.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST_F(TagfileTest, GeneratePassesTheArgumentsAsTheyAreAndTheGeneratorsOutputAndStatusOn) {
  // No shell between tagfile and the generator: blanks, quotes and $() reach it as they are.
  const std::string odd = folder_.File("a b;$(touch x)'\".ssd");
  // The generator prints each argument it gets in brackets, writes "said" to standard error and
  // exits with 3, so the test can see what tagfile passed on and what it passes back.
  const std::string echo = Script(folder_.File("echo-generator"), R"(printf '[%s]' "$@"; echo >&2 said; exit 3)");
  CommandResult echoed = RunTagfile({"generate", odd, "--size=M", "--seed", "7", "--generator", echo});
  EXPECT_EQ(echoed.exit_status, 3);
  // Worked case: "--size=M" arrives split as "--size" and "M", tagfile puts "--program-name
  // tagfile" in front and "--" before the path, and the odd path stays one argument, so "$(touch
  // x)" never runs.
  EXPECT_EQ(echoed.out, "[--program-name][tagfile][--size][M][--seed][7][--][" + odd + "]");
  EXPECT_EQ(echoed.err, "said\n");

  struct Case {
    std::string generator;
    std::string message;
  };
  const std::string missing = folder_.File("no-such-generator");
  // One generator cannot be started at all; the other shell script kills itself with SIGTERM; both
  // must give status 1 and the exact message.
  const Case cases[] = {
      {missing, "tagfile: cannot start the data set generator " + missing + ": No such file or directory\n"},
      {Script(folder_.File("killed-generator"), "kill -TERM $$"),
       "tagfile: the data set generator " + folder_.File("killed-generator") + " ended by signal SIGTERM\n"},
  };
  for (const Case& test : cases) {
    CommandResult failed =
        RunTagfile({"generate", folder_.File("never.ssd"), "--size", "S", "--generator", test.generator});
    EXPECT_EQ(failed.exit_status, 1) << test.generator;
    EXPECT_EQ(failed.err, test.message);
  }
  // Neither failed start leaves the target file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("never.ssd")));
}

}  // namespace
}  // namespace tagfile_test
