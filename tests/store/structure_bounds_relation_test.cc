// The relation every resource has between its Structure and Bounds tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/bounds_record_set.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "tests/store/temp_tag_file.h"
#include "tfplatform/dao/dao_error.h"

namespace tfs {

namespace {

using store::ResourceTable;

// Every test starts from Structure rows 1 to 3, with ID 1 at level 1, and two Bounds rows,
// dimensions 1 and 2, for each of IDs 2 and 3, all in resource "P".
class StructureBoundsRelationTest : public testing::Test {
 protected:
  void SetUp() override {
    CStructureRecordSet structure(&file_.Db());
    ASSERT_EQ(structure.CreateTable(store::TableName(ResourceTable::kStructure, "P")), S_OK);
    CBoundsRecordSet bounds(&file_.Db());
    ASSERT_EQ(bounds.CreateTable(store::TableName(ResourceTable::kBounds, "P")), S_OK);
    // The relation exists before any row is added, so the Bounds rows below must find their
    // Structure rows.
    file_.Db().CreateRelation(store::StructureBoundsRelation("P"));

    structure.Open(store::BracketedTableName(ResourceTable::kStructure, "P"));
    for (LONG id = 1; id <= 3; ++id) {
      structure.AddNew();
      structure.m_ID = id;
      structure.m_Level = id == 1 ? 1 : 2;
      structure.m_SymbolName = std::string("M").append(std::to_string(id));
      // IDs 1 to 3 differ from the value AddNew starts from, so they are written without marking.
      structure.Update();
    }
    bounds.Open(store::BracketedTableName(ResourceTable::kBounds, "P"));
    for (LONG id : {2, 3}) {
      for (BYTE dimension : {1, 2}) {
        bounds.AddNew();
        bounds.m_ID = id;
        bounds.m_Dimension = dimension;
        bounds.m_LowBound = 0;
        bounds.m_HighBound = 9;
        bounds.Update();
      }
    }
  }

  // The IDs of the Bounds rows, in key order.
  std::vector<LONG> BoundsIds() {
    CBoundsRecordSet bounds(&file_.Db());
    // Read forward-only; after SetUp this gives {2, 2, 3, 3}.
    bounds.Open(store::BracketedTableName(ResourceTable::kBounds, "P"), true);
    std::vector<LONG> ids;
    for (; !bounds.IsEOF(); bounds.MoveNext()) ids.push_back(bounds.m_ID);
    return ids;
  }

  TempTagFile file_;
};

TEST_F(StructureBoundsRelationTest, DeletingAStructureRowTakesItsBounds) {
  CStructureRecordSet structure(&file_.Db());
  structure.Open("SELECT * FROM [Structure P]");
  ASSERT_TRUE(structure.FindFirst("[ID] = 2"));
  // The relation deletes ID 2's two Bounds rows along with it, leaving {3, 3}.
  structure.Delete();
  EXPECT_EQ(BoundsIds(), (std::vector<LONG>{3, 3}));
}

TEST_F(StructureBoundsRelationTest, ShiftingIdsMovesTheBoundsAlong) {
  // Raise every ID from 2 upward by one, from the highest down, as an
  // insertion inside a tree does.
  CStructureRecordSet structure(&file_.Db());
  structure.Open("[Structure P]");
  // Going from the highest ID down means each raised ID never meets one still in use: 3 becomes 4
  // before 2 becomes 3, and the loop stops at ID 1.
  for (structure.MoveLast(); !structure.IsBOF() && structure.m_ID >= 2; structure.MovePrev()) {
    structure.Edit();
    structure.m_ID = structure.m_ID + 1;
    structure.Update();
  }
  // The relation carries each change to the Bounds rows: 2 becomes 3 and 3 becomes 4.
  EXPECT_EQ(BoundsIds(), (std::vector<LONG>{3, 3, 4, 4}));
}

TEST_F(StructureBoundsRelationTest, ABoundsRowNeedsItsStructureRow) {
  CBoundsRecordSet bounds(&file_.Db());
  bounds.Open("[Bounds P]");
  bounds.AddNew();
  bounds.m_ID = 99;
  bounds.m_Dimension = 1;
  try {
    // There is no Structure row with ID 99, so the relation refuses the row.
    bounds.Update();
    FAIL() << "stored bounds without their member";
  } catch (const tf::dao::DaoError& error) {
    EXPECT_EQ(error.Number(), tf::dao::ErrorNumber::kRelatedRecordRequired);
  }
  EXPECT_EQ(file_.Db().Relation("P UpdateDeleteCascade1").attributes, 0x1100);
}

}  // namespace

}  // namespace tfs
