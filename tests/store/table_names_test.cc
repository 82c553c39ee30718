/*
 * Checks how resource table names are built (the kind word, a blank, then the resource name),
 * their bracketed form, and the relation from a resource's Structure table to its Bounds table,
 * joined on ID.
 */
#include "store/table_names.h"

#include <gtest/gtest.h>

namespace tfs {

namespace {

using store::ResourceTable;

TEST(TableNamesTest, NamesEachTableByItsKindWordABlankAndTheResource) {
  EXPECT_EQ(store::TableName(ResourceTable::kTagList, "PLC1"), "Tag List PLC1");
  EXPECT_EQ(store::TableName(ResourceTable::kStructure, "PLC1"), "Structure PLC1");
  EXPECT_EQ(store::TableName(ResourceTable::kBounds, "PLC1"), "Bounds PLC1");
  EXPECT_EQ(store::TableName(ResourceTable::kBlock, "PLC1"), "Block PLC1");
  // A resource name with an apostrophe and a blank goes into the table name as it is, with no
  // quoting added.
  EXPECT_EQ(store::TableName(ResourceTable::kConnection, "O'Neil 2"), "Connection O'Neil 2");
  EXPECT_EQ(store::BracketedTableName(ResourceTable::kTagList, "PLC1"), "[Tag List PLC1]");
  EXPECT_EQ(store::Bracketed(store::kResourceTableName), "[Resource]");
}

TEST(TableNamesTest, TheRelationCascadesFromStructureToBounds) {
  // The relation's name starts with the resource name, not the table name, and ends in a fixed
  // suffix.
  const tf::dao::RelationInfo relation = store::StructureBoundsRelation("PLC1");
  EXPECT_EQ(relation.name, "PLC1 UpdateDeleteCascade1");
  EXPECT_EQ(relation.table, "Structure PLC1");
  EXPECT_EQ(relation.foreign_table, "Bounds PLC1");
  EXPECT_EQ(relation.field, "ID");
  EXPECT_EQ(relation.foreign_field, "ID");
  EXPECT_EQ(relation.attributes, 0x1100);
}

}  // namespace

}  // namespace tfs
