// Compaction into a new file.
#include <gtest/gtest.h>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"

namespace tf::dao {
namespace {

using testing::Column;
using testing::ErrorOf;
using testing::Sql;
using testing::TempDir;

TEST(DatabaseCompactTest, CopiesEverythingIntoANewFileAfterCommitting) {
  TempDir dir;
  std::string source = dir.File("t.ssd");
  std::string target = dir.File("T.SSD");
  auto db = Engine::Instance().DefaultWorkspace().CreateDatabase(source);
  db->CreateTableDef(testing::ResourceTable());
  testing::MakeResource(*db, "P", 50);
  db->CreateQueryDef("Q", "SELECT * FROM [Structure P]");
  {
    OperationScope scope(db.get());
    // The operation is still open here, so its deletes have not been committed when the compaction
    // runs.
    db->Execute("DELETE FROM [Structure P] WHERE ID > 40", dbFailOnError);
    // Compaction inside an operation copies what the operation wrote, also
    // when another path names the open file.
    Engine::Instance().CompactDatabase(dir.File("./t.ssd"), target, dbLangGeneral);
    // This runs after the compaction, so the copy keeps 40 rows, not 30.
    db->Execute("DELETE FROM [Structure P] WHERE ID > 30", dbFailOnError);
  }
  // The target now exists, so a second compaction into it fails with 3204; a missing source fails
  // with 3024.
  EXPECT_EQ(ErrorOf([&] { Engine::Instance().CompactDatabase(source, target); }), 3204);
  EXPECT_EQ(ErrorOf([&] { Engine::Instance().CompactDatabase(dir.File("none.ssd"), dir.File("x.ssd")); }), 3024);

  auto copy = Engine::Instance().DefaultWorkspace().OpenDatabase(target);
  ASSERT_EQ(copy->TableDefCount(), db->TableDefCount());
  for (int i = 0; i < copy->TableDefCount(); ++i) EXPECT_EQ(copy->TableDef(i).name, db->TableDef(i).name);
  EXPECT_EQ(copy->Relation("P UpdateDeleteCascade1").attributes, 0x1100);
  EXPECT_EQ(copy->QueryDefSql("Q"), "SELECT * FROM [Structure P]");
  // 40 rows, because the copy was taken between the two deletes.
  EXPECT_EQ(Column(*copy, "SELECT count(*) FROM \"Structure P\""), (std::vector<std::string>{"40"}));
  EXPECT_EQ(Column(*copy, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
  // The copy's relation acts.
  copy->Execute("DELETE FROM [Structure P] WHERE ID = 7", dbFailOnError);
  // ID 7 is a multiple of 7, so it had two Bounds rows; the copied cascade removes both.
  EXPECT_EQ(Column(*copy, "SELECT count(*) FROM \"Bounds P\" WHERE ID = 7"), (std::vector<std::string>{"0"}));
}

}  // namespace
}  // namespace tf::dao
