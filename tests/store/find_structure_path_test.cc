#include "store/find_structure_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store_indexes.h"
#include "store/structure_record_set.h"
#include "tests/store/temp_tag_file.h"

namespace tfs {

namespace {

struct Node {
  LONG id;
  LONG level;
  const char* name;
};

// Three trees in tree order; the last one runs to the end of the table.
const Node kTrees[] = {
    {1, 1, "DB1"}, {2, 2, "A"}, {3, 3, "X"},        {4, 2, "B"},  {5, 1, "DB2"},   {6, 2, "A"},
    {7, 2, "C"},   {8, 3, "Y"}, {9, 1, "O'Neil|x"}, {10, 2, "Q"}, {11, 3, "Deep"}, {12, 4, "Deeper"},
};

class FindStructurePathTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { DeclareStoreIndexes(); }

  void SetUp() override {
    CStructureRecordSet structure(&file_.Db());
    ASSERT_EQ(structure.CreateTable("Structure P"), S_OK);
    structure.Open("[Structure P]");
    for (const Node& node : kTrees) {
      structure.AddNew();
      structure.m_ID = node.id;
      structure.m_Level = node.level;
      structure.m_SymbolName = node.name;
      structure.Update();
    }
  }

  TempTagFile file_;
};

struct PathCase {
  std::vector<std::string> path;
  LONG found_id;  // 0: not found
};

void PrintTo(const PathCase& c, std::ostream* os) {
  for (const std::string& element : c.path) *os << '\\' << element;
}

class FindStructurePathCaseTest : public FindStructurePathTest,
                                  public testing::WithParamInterface<std::tuple<const char*, PathCase>> {};

TEST_P(FindStructurePathCaseTest, StandsOnTheRowThePathNames) {
  const auto& [source, c] = GetParam();
  CStructureRecordSet structure(&file_.Db());
  structure.Open(source);
  const bool found = FindStructurePath(structure, c.path);
  EXPECT_EQ(found, c.found_id != 0);
  if (found) {
    EXPECT_EQ(structure.m_ID, c.found_id);
  }
}

const PathCase kPaths[] = {
    {{"P", "DB1"}, 1},
    {{"P", "DB1", "A"}, 2},
    {{"P", "DB1", "A", "X"}, 3},
    {{"P", "DB1", "B"}, 4},
    // The search starts at the block's own row, not at an earlier tree.
    {{"P", "DB2", "A"}, 6},
    {{"P", "DB2", "C", "Y"}, 8},
    // Names compare without regard to case.
    {{"P", "db2", "c", "y"}, 8},
    // Members of the last tree: the bound is past the last row.
    {{"P", "O'Neil|x"}, 9},
    {{"P", "O'Neil|x", "Q"}, 10},
    {{"P", "O'Neil|x", "Q", "Deep", "Deeper"}, 12},
    // A member that exists only in a later tree.
    {{"P", "DB1", "C"}, 0},
    {{"P", "DB1", "A", "Y"}, 0},
    {{"P", "DB2", "Q"}, 0},
    // A member of an earlier sibling's subtree, or at another level.
    {{"P", "DB1", "B", "X"}, 0},
    {{"P", "DB1", "X"}, 0},
    {{"P", "Missing"}, 0},
    {{"P", "DB1", "A", "X", "Below"}, 0},
    {{"P", "O'Neil"}, 0},
    {{"P"}, 0},
    {{}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindStructurePathCaseTest,
                         testing::Combine(testing::Values("[Structure P]",
                                                          "SELECT * FROM [Structure P] ORDER BY ID ASC"),
                                          testing::ValuesIn(kPaths)));

TEST_F(FindStructurePathTest, AGapInTheIdsDoesNotHideTheEndOfTheLastTree) {
  // Deleting a member leaves a gap: 11 rows, the last one at ID 12.
  CStructureRecordSet structure(&file_.Db());
  structure.Open("[Structure P]");
  ASSERT_TRUE(structure.FindFirst("[ID] = 6"));
  structure.Delete();
  ASSERT_EQ(structure.GetRecordCount(), 11);

  const std::vector<std::string> path = {"P", "O'Neil|x", "Q", "Deep", "Deeper"};
  ASSERT_TRUE(FindStructurePath(structure, path));
  EXPECT_EQ(structure.m_ID, 12);
}

TEST_F(FindStructurePathTest, AnEngineErrorGivesFalse) {
  CStructureRecordSet structure(&file_.Db());
  const std::vector<std::string> path = {"P", "DB1"};
  EXPECT_FALSE(FindStructurePath(structure, path));  // not open
  structure.Open("[Structure P]");
  file_.Db().DeleteTableDef("Structure P");
  EXPECT_FALSE(FindStructurePath(structure, path));
}

}  // namespace

}  // namespace tfs
