// tagfile generate with explicit tiny counts, and the commands that read what
// it wrote.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/tagfile/tagfile_fixture.h"

#ifdef TAGFILE_TEST_HAVE_DATASET
#include "bench/generator/data_set.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

dataset::DataSetSpec TinySpec() {
  dataset::DataSetSpec spec = dataset::SpecForSize("S");
  spec.resources = 2;
  spec.symbolicResources = 1;
  spec.symbolsPerResource = 7;
  spec.blocksPerResource = 2;
  spec.membersPerBlock = 5;
  spec.seed = 42;
  return spec;
}

std::vector<std::string> TinyArgs(const std::string& path) {
  return {"generate",   path, "--size",    "S", "--seed",   "42", "--resources", "2",
          "--symbolic", "1",  "--symbols", "7", "--blocks", "2",  "--members",   "5"};
}

TEST_F(TagfileTest, GenerateCreatesAMissingFileAndWritesTheExpectedCounts) {
  const std::string path = folder_.File("generated.ssd");
  const dataset::DataSetCounts expected = dataset::ExpectedCounts(TinySpec());
  std::vector<std::string> args = TinyArgs(path);
  args.insert(args.begin(), "--json");
  CommandResult generated = RunTagfile(args);
  ASSERT_EQ(generated.exitStatus, 0) << generated.err;
  EXPECT_EQ(JsonProblem(generated.out), "");
  EXPECT_THAT(generated.out, HasSubstr("\"created\": true"));
  EXPECT_THAT(generated.out, HasSubstr("\"symbols\": " + std::to_string(expected.symbols)));
  EXPECT_THAT(generated.out, HasSubstr("\"members\": " + std::to_string(expected.members)));
  EXPECT_EQ(generated.err, "") << "no progress bar when standard error is no terminal";

  CommandResult info = RunTagfile({"info", path});
  ASSERT_EQ(info.exitStatus, 0) << info.err;
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nPLC1 +symbolic +<Symbolic>\n(.|\n)*"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nPLC2 +controller +(.|\n)*"));
  // Each resource's Tag List holds its plain symbols and its block symbols.
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nTag List PLC2 +9\n(.|\n)*"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nStructure PLC1 +12\n(.|\n)*"));
}

TEST_F(TagfileTest, GenerateIntoAFileThatHoldsTheResourcesFails) {
  const std::string path = folder_.File("twice.ssd");
  ASSERT_EQ(RunTagfile(TinyArgs(path)).exitStatus, 0);
  CommandResult again = RunTagfile(TinyArgs(path));
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_THAT(again.err, HasSubstr("tagfile: cannot generate into " + path));
}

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
  ASSERT_EQ(RunTagfile(TinyArgs(filled)).exitStatus, 0);
  const std::string tablesOnly = folder_.File("tables.ssd");
  {
    tag_file_test::TagFileBuilder builder(tablesOnly);
    builder.AddResource("PLC1");
    builder.Database().Execute("DELETE FROM [Resource]");
    builder.Close();
  }
  for (const std::string& path : {filled, tablesOnly}) {
    const std::string before = FileBytes(path);
    CommandResult again = RunTagfile(TinyArgs(path));
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_THAT(again.err, MatchesRegex("tagfile: cannot generate into " + path +
                                        ": the file already holds resources.*; recreate it with 'tagfile create " +
                                        path + "' and generate again\n"));
    EXPECT_THAT(again.err, HasSubstr("interrupted run"));
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(FileBytes(path), before) << "nothing is written";
  }

  // A file whose only table besides the Resource table is an empty Lookup
  // Table holds no resources: the data set goes in.
  const std::string withLookupTable = folder_.File("lookup-only.ssd");
  ASSERT_EQ(RunTagfile({"create", withLookupTable}).exitStatus, 0);
  ASSERT_EQ(RunTagfile({"lookup-table", withLookupTable}).exitStatus, 0);
  CommandResult generated = RunTagfile(TinyArgs(withLookupTable));
  EXPECT_EQ(generated.exitStatus, 0) << generated.err;
}

TEST_F(TagfileTest, LookupTableFillsTheLookupTableOfAGeneratedFile) {
  const std::string path = folder_.File("lookup.ssd");
  ASSERT_EQ(RunTagfile(TinyArgs(path)).exitStatus, 0);
  const dataset::DataSetCounts expected = dataset::ExpectedCounts(TinySpec());
  CommandResult made = RunTagfile({"lookup-table", path});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  EXPECT_EQ(made.out, "generated the Lookup Table of " + path + "\n");

  CommandResult info = RunJson({"info", path});
  ASSERT_EQ(info.exitStatus, 0) << info.err;
  EXPECT_THAT(info.out, HasSubstr("\"Lookup Table\": " + std::to_string(expected.lookupEntries)));
}

}  // namespace
}  // namespace tagfile_test
#endif
