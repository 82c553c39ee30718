// Relations with update and delete cascade, created and deleted at any time
// and enforced.
#include <gtest/gtest.h>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tf::dao {
namespace {

using testing::Column;
using testing::ErrorOf;
using testing::Sql;
using testing::TempDir;

// Each test starts from a fresh file holding resource "P". The tests rely on Bounds P rows for IDs
// 7, 14, 21 and 28, with two rows for ID 7.
class SchemaRelationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(dir_.File("t.ssd"));
    testing::MakeResource(*db_, "P", 30);
  }
  // DISTINCT collapses several bounds rows of one ID. The ordering is numeric, so "100" sorts
  // last.
  std::vector<std::string> BoundIds() { return Column(*db_, "SELECT DISTINCT ID FROM \"Bounds P\" ORDER BY ID"); }

  TempDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(SchemaRelationsTest, ReadsBackAsCreated) {
  // The lookup ignores case and returns the stored spelling. Creating the same relation again
  // fails with 3012.
  RelationInfo relation = db_->Relation("p updatedeletecascade1");
  EXPECT_EQ(relation.name, "P UpdateDeleteCascade1");
  EXPECT_EQ(relation.table, "Structure P");
  EXPECT_EQ(relation.foreign_table, "Bounds P");
  EXPECT_EQ(relation.field, "ID");
  EXPECT_EQ(relation.foreign_field, "ID");
  EXPECT_EQ(relation.attributes, 0x1100);
  EXPECT_EQ(ErrorOf([&] { db_->CreateRelation(testing::CascadeRelation("P")); }), 3012);
}

TEST_F(SchemaRelationsTest, DeletingAStructureRowDeletesItsBounds) {
  ASSERT_EQ(BoundIds(), (std::vector<std::string>{"7", "14", "21", "28"}));
  // RecordsAffected counts only the structure row, not the cascaded bounds.
  db_->Execute("DELETE FROM [Structure P] WHERE ID = 14", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  EXPECT_EQ(BoundIds(), (std::vector<std::string>{"7", "21", "28"}));
  // Rows deleted by the layer's own sweep take their bounds too.
  db_->Execute("DELETE FROM [Structure P] WHERE Updated=0;", dbFailOnError);
  EXPECT_EQ(BoundIds(), (std::vector<std::string>{"7", "21"}));
}

TEST_F(SchemaRelationsTest, ChangingAnIdMovesItsBounds) {
  // The cascade renumbers both bounds rows of ID 7, so ID 100 now holds two rows.
  db_->Execute("UPDATE [Structure P] SET ID = 100 WHERE ID = 7", dbFailOnError);
  EXPECT_EQ(BoundIds(), (std::vector<std::string>{"14", "21", "28", "100"}));
  EXPECT_EQ(Column(*db_, "SELECT count(*) FROM \"Bounds P\" WHERE ID = 100"), (std::vector<std::string>{"2"}));
}

TEST_F(SchemaRelationsTest, BoundsNeedTheirStructureRow) {
  // ID 5000 has no structure row. The raw insert and the layer's update both give 3201 and leave
  // the bounds unchanged.
  EXPECT_EQ(ErrorOf([&] { Sql(*db_, "INSERT INTO \"Bounds P\" VALUES(5000, 1, 0, 1)"); }), 3201);
  EXPECT_EQ(ErrorOf([&] { db_->Execute("UPDATE [Bounds P] SET ID = 5000 WHERE ID = 7", dbFailOnError); }), 3201);
  EXPECT_EQ(BoundIds(), (std::vector<std::string>{"7", "14", "21", "28"}));
  try {
    Sql(*db_, "INSERT INTO \"Bounds P\" VALUES(5000, 1, 0, 1)");
  } catch (const DaoError& error) {
    EXPECT_STREQ(error.what(),
                 "You cannot add or change a record because a related record is required in table 'Structure P'.");
  }
  Sql(*db_, "INSERT INTO \"Bounds P\" VALUES(3, 1, 0, 1)");  // a row with a structure row is welcome
}

// Once deleted, the relation neither resolves nor cascades: deleting structure row 7 leaves its
// bounds behind.
TEST_F(SchemaRelationsTest, DeletedRelationNoLongerActsAndCanBeCreatedAgain) {
  db_->DeleteRelation("P UpdateDeleteCascade1");
  EXPECT_EQ(ErrorOf([&] { db_->Relation("P UpdateDeleteCascade1"); }), 3265);
  db_->Execute("DELETE FROM [Structure P] WHERE ID = 7", dbFailOnError);
  EXPECT_EQ(BoundIds(), (std::vector<std::string>{"7", "14", "21", "28"}));
  // The bounds of row 7 now break the relation: creating it fails and adds nothing.
  EXPECT_EQ(ErrorOf([&] { db_->CreateRelation(testing::CascadeRelation("P")); }), 3201);
  EXPECT_EQ(ErrorOf([&] { db_->Relation("P UpdateDeleteCascade1"); }), 3265);
  // Removing the orphaned bounds lets the relation be created again, and the next delete cascades
  // as before.
  Sql(*db_, "DELETE FROM \"Bounds P\" WHERE ID = 7");
  db_->CreateRelation(testing::CascadeRelation("P"));
  db_->Execute("DELETE FROM [Structure P] WHERE ID = 14", dbFailOnError);
  EXPECT_EQ(BoundIds(), (std::vector<std::string>{"21", "28"}));
}

// Attributes 0 keeps the reference check without the cascade. Deleting or renumbering row 7, which
// has bounds, gives 3200. Row 8 has no bounds, so it is deleted.
TEST_F(SchemaRelationsTest, RelationWithoutCascadeRefusesToOrphanRows) {
  db_->DeleteRelation("P UpdateDeleteCascade1");
  RelationInfo plain = testing::CascadeRelation("P");
  plain.name = "Plain";
  plain.attributes = 0;
  db_->CreateRelation(plain);
  EXPECT_EQ(ErrorOf([&] { db_->Execute("DELETE FROM [Structure P] WHERE ID = 7", dbFailOnError); }), 3200);
  EXPECT_EQ(ErrorOf([&] { db_->Execute("UPDATE [Structure P] SET ID = 99 WHERE ID = 7", dbFailOnError); }), 3200);
  db_->Execute("DELETE FROM [Structure P] WHERE ID = 8", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
}

TEST_F(SchemaRelationsTest, DroppingATableDropsItsRelations) {
  // The resource's tables go in the order the system drops them, the
  // relation first; dropping a table that still has one drops it too.
  db_->DeleteTableDef("Structure P");
  EXPECT_EQ(ErrorOf([&] { db_->Relation("P UpdateDeleteCascade1"); }), 3265);
  // With the relation gone, Bounds P accepts an ID that has no structure row.
  Sql(*db_, "INSERT INTO \"Bounds P\" VALUES(5000, 1, 0, 1)");
  db_->DeleteTableDef("Bounds P");
  // Three listed tables remain after the two drops.
  EXPECT_EQ(db_->TableDefCount(), 3);
}

TEST_F(SchemaRelationsTest, RelationsOverMissingItemsRaise3265) {
  // The copies are renamed "Other" so they do not clash with the existing relation, and each one
  // names a single missing item.
  RelationInfo relation = testing::CascadeRelation("P");
  relation.name = "Other";
  RelationInfo no_table = relation;
  no_table.foreign_table = "Bounds Q";
  RelationInfo no_field = relation;
  no_field.foreign_field = "Nope";
  EXPECT_EQ(ErrorOf([&] { db_->CreateRelation(no_table); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db_->CreateRelation(no_field); }), 3265);
}

}  // namespace
}  // namespace tf::dao
