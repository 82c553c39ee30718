// tagfile generate with explicit tiny counts, and the commands that read what
// it wrote.
#include <gmock/gmock.h>

#include <filesystem>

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
