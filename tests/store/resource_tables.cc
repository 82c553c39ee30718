/*
 * Builds and fills the tables of resource "P" for the tests derived from ResourceTablesTest: SetUp
 * creates the Tag List, Structure and Bounds tables and the relation between Structure and Bounds;
 * AddMembers writes Structure rows, each followed by its Bounds rows; Raw reads the file through a
 * separate SQLite connection.
 */
#include "tests/store/resource_tables.h"

#include "store/bounds_record_set.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tests/support/raw_sqlite.h"

namespace tfs {

using store::ResourceTable;

void ResourceTablesTest::SetUp() {
  CTagListRecordSet symbols(&file_.Db());
  ASSERT_EQ(symbols.CreateTable(store::TableName(ResourceTable::kTagList, "P")), S_OK);
  CStructureRecordSet structure(&file_.Db());
  ASSERT_EQ(structure.CreateTable(store::TableName(ResourceTable::kStructure, "P")), S_OK);
  CBoundsRecordSet bounds(&file_.Db());
  ASSERT_EQ(bounds.CreateTable(store::TableName(ResourceTable::kBounds, "P")), S_OK);
  // Created while the tables are still empty, so every Bounds row later added is checked against
  // its Structure row.
  file_.Db().CreateRelation(store::StructureBoundsRelation("P"));
}

void ResourceTablesTest::AddMembers(LONG first_id, LONG last_id, LONG bounds_every) {
  CStructureRecordSet structure(&file_.Db());
  structure.Open(store::BracketedTableName(ResourceTable::kStructure, "P"));
  CBoundsRecordSet bounds(&file_.Db());
  bounds.Open(store::BracketedTableName(ResourceTable::kBounds, "P"));
  for (LONG id = first_id; id <= last_id; ++id) {
    structure.AddNew();
    structure.m_ID = id;
    structure.m_Level = id == first_id ? 1 : 2;
    structure.m_SymbolName = "m" + std::to_string(id);
    // ID 0 is written as 0.
    structure.SetFieldNull(&store::StructureRow::m_ID, false);
    // Without the mark, an ID of 0 equals the value AddNew starts from and would be stored null.
    structure.SetFieldDirty(&store::StructureRow::m_ID);
    // The Structure row is stored first, because a Bounds row needs its Structure row to exist.
    structure.Update();
    // A bounds_every of 0 means no Bounds rows, and it is tested first so the modulo never divides
    // by zero.
    if (bounds_every == 0 || id % bounds_every != 0) continue;
    for (BYTE dimension : {1, 2}) {
      bounds.AddNew();
      bounds.m_ID = id;
      bounds.m_Dimension = dimension;
      bounds.m_LowBound = 0;
      bounds.m_HighBound = static_cast<SHORT>(id);
      // The marks make the low bound of 0 a stored value rather than null.
      bounds.SetAllFieldsNull(false);
      bounds.SetAllFieldsDirty();
      bounds.Update();
    }
  }
}

std::string ResourceTablesTest::Raw(const std::string& sql) const { return test_support::RawSql(file_.Path(), sql); }

}  // namespace tfs
