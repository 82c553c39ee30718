// tagfile add-node, add-leaf, delete and copy on small tag files: the rows
// they leave as SQLite reads them, their --json documents, and the failures
// with their exit status.
#include <gmock/gmock.h>

#include <filesystem>

#include "tests/support/raw_sqlite.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;

// From the expectations, columns are joined by | and each row ends with ;, as in "1|1|N1;". No
// rows give "".
std::string Sqlite(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }

class TagfileTreeTest : public TagfileTest {
 protected:
  // plant.ssd has R1 without a program, R2 with one, and a Lookup Table.
  void SetUp() override {
    TagfileTest::SetUp();
    path_ = folder_.File("plant.ssd");
    tag_file_test::TagFileBuilder builder(path_);
    builder.AddResource("R1").AddResource("R2", "/programs/line2.vext").AddLookupTable();
  }

  nlohmann::json Json(const std::vector<std::string>& args) {
    const CommandResult result = RunJson(args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return ParseJson(result.out);
  }
  std::string Tree() const { return Sqlite(path_, "SELECT ID, Level, [Symbol Name] FROM [Structure R1] ORDER BY ID"); }

  std::string path_;
};

// add-leaf a is run after N2 was added, yet a takes ID 2 and N2 moves to 3. IDs follow tree order,
// with children directly after their parent.
TEST_F(TagfileTreeTest, NodesAndLeavesGoWhereThePositionSays) {
  EXPECT_EQ(Json({"add-node", path_, "R1", "N1"}),
            nlohmann::json({{"file", path_}, {"position", "R1"}, {"added", "N1"}, {"kind", "node"}}));
  Json({"add-node", path_, "R1", "N2"});
  Json({"add-leaf", path_, "R1/N2", "b", "--address", "MW2"});
  const CommandResult plain =
      RunTagfile({"add-leaf", path_, "R1/N1", "a", "--address", "MW0", "--access", "r", "--connection", "PN1"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_EQ(plain.out, "added the leaf a below R1/N1 in " + path_ + "\n");
  EXPECT_EQ(Tree(), "1|1|N1;2|2|a;3|1|N2;4|2|b;");
  // --access r is stored as 2, and a leaf with no --access, such as b, gets 3.
  EXPECT_EQ(Sqlite(path_, "SELECT Address, Connection, Access FROM [Structure R1] WHERE ID = 2"), "MW0|PN1|2;");
  EXPECT_EQ(Sqlite(path_, "SELECT Access FROM [Structure R1] WHERE ID = 4"), "3;");
}

// A leaf added directly below R1, like x, appears only in the Tag List and never in Tree().
TEST_F(TagfileTreeTest, DeleteTakesTheElementByItsNameBelowItsParent) {
  Json({"add-node", path_, "R1", "N1"});
  Json({"add-leaf", path_, "R1/N1", "a"});
  Json({"add-leaf", path_, "R1", "x"});
  EXPECT_EQ(Json({"delete", path_, "R1/N1/a"}), nlohmann::json({{"file", path_}, {"deleted", "R1/N1/a"}}));
  EXPECT_EQ(Tree(), "1|1|N1;");
  // A top-level element goes with its symbol.
  Json({"delete", path_, "R1/N1"});
  EXPECT_EQ(Tree(), "");
  EXPECT_EQ(Sqlite(path_, "SELECT [Symbol Name] FROM [Tag List R1]"), "x;");

  // Naming a resource itself is a usage mistake (2); an element that does not exist is a failure
  // (1).
  const CommandResult resource = RunTagfile({"delete", path_, "R1"});
  EXPECT_EQ(resource.exit_status, 2);
  EXPECT_THAT(resource.err, HasSubstr("POSITION must name an element below a resource"));
  const CommandResult missing = RunTagfile({"delete", path_, "R1/N9"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_THAT(missing.err, HasSubstr("cannot delete R1/N9"));
}

// After each refusal, the Tag List count and the Structure rows must still be "0;" and empty.
TEST_F(TagfileTreeTest, RefusedEditsFailAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"add-node", path_, "R2", "N1"}, "cannot add the node N1 below R2"},
      {{"add-node", path_, "R1", "./"}, "E_INVALIDARG"},
      {{"add-leaf", path_, "R1/N9", "x"}, "cannot add the leaf x below R1/N9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    const CommandResult result = RunTagfile(c.args);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_EQ(Sqlite(path_, "SELECT count(*) FROM [Tag List R1]") + Tree(), "0;");
  }
}

// copy writes NAME.ssd with the base name in upper case, whatever extension was given. With --size
// it first writes NAME.WSD as well.
TEST_F(TagfileTreeTest, CopyWritesTheSsdCopyAndWithSizeTheNamedOne) {
  Json({"add-node", path_, "R1", "N1"});
  const std::string copy = folder_.File("copy.wsd");
  const nlohmann::json ssd = Json({"copy", path_, copy});
  EXPECT_EQ(ssd, nlohmann::json({{"file", path_}, {"copies", {folder_.File("COPY.ssd")}}}));
  const nlohmann::json both = Json({"copy", path_, folder_.File("other.wsd"), "--size"});
  EXPECT_EQ(both,
            nlohmann::json({{"file", path_}, {"copies", {folder_.File("OTHER.WSD"), folder_.File("OTHER.ssd")}}}));
  for (const char* name : {"COPY.ssd", "OTHER.WSD", "OTHER.ssd"}) {
    EXPECT_EQ(Sqlite(folder_.File(name), "SELECT [Symbol Name] FROM [Structure R1]"), "N1;") << name;
  }
  // A folder under the copy's name stays, and the command says why.
  std::filesystem::create_directory(folder_.File("HELD.ssd"));
  // The folder HELD.ssd already takes the copy's name, so the copy fails with status 1.
  const CommandResult held = RunTagfile({"copy", path_, folder_.File("held.wsd")});
  EXPECT_EQ(held.exit_status, 1);
  EXPECT_THAT(held.err, HasSubstr("is not a file"));
}

}  // namespace
}  // namespace tagfile_test
