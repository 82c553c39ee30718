// Extra indexes declared by the store layer: made with new tables, added to
// older files on a writable open, never listed.
#include <gtest/gtest.h>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tf::dao {
namespace {

using testing::TempDir;

// Reads one table's indexes named "__tf_x:…" through a separate raw connection. The backslashes
// escape LIKE's underscore wildcard, and ORDER BY fixes the order.
std::vector<std::string> ExtraIndexesOf(const std::string& path, const std::string& table) {
  return testing::RawQuery(path, "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = '" + table +
                                     "' AND name LIKE '\\_\\_tf\\_x:%' ESCAPE '\\' ORDER BY name");
}

// Structure Old exists before any declaration, so it has no extra indexes until a writable open.
// The Missing declaration names an absent column and yields no index. Tag List New lacks the
// "Structure " prefix. TableDef's single index shows the extra ones stay unlisted.
TEST(SchemaExtraIndexesTest, MadeWithNewTablesAddedOnWritableOpenAndNeverListed) {
  TempDir dir;
  std::string path = dir.File("t.ssd");
  {
    auto db = Engine::Instance().DefaultWorkspace().CreateDatabase(path);
    db->CreateTableDef(testing::StructureTable("Old"));
  }
  // Declarations go to the engine singleton, so they stay in effect for the rest of the process.
  Engine::Instance().DeclareExtraIndex({"Structure ", "LevelName", {"Level", "Symbol Name", "ID"}});
  Engine::Instance().DeclareExtraIndex({"Structure ", "Missing", {"Level", "No Such Column"}});
  EXPECT_TRUE(ExtraIndexesOf(path, "Structure Old").empty());
  {
    // The third argument opens the file read-only.
    auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(path, false, true);
    EXPECT_EQ(db->TableDef("Structure Old").indexes.size(), 1u);
  }
  EXPECT_TRUE(ExtraIndexesOf(path, "Structure Old").empty());  // read-only wrote nothing
  {
    auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(path);
    db->CreateTableDef(testing::StructureTable("New"));
    db->CreateTableDef(testing::TagListTable("New"));
    EXPECT_EQ(db->TableDef("Structure New").indexes.size(), 1u);
    EXPECT_EQ(db->TableDef("Structure Old").indexes.size(), 1u);
  }
  EXPECT_EQ(ExtraIndexesOf(path, "Structure Old"), (std::vector<std::string>{"__tf_x:Structure Old:LevelName"}));
  EXPECT_EQ(ExtraIndexesOf(path, "Structure New"), (std::vector<std::string>{"__tf_x:Structure New:LevelName"}));
  EXPECT_TRUE(ExtraIndexesOf(path, "Tag List New").empty());
}

}  // namespace
}  // namespace tf::dao
