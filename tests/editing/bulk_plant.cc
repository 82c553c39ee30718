/*
 * Builds the tag file that the bulk-property tests start from and reads its rows back with raw
 * SQL. BuildPlant writes the PLC1 resource, its symbols, its structure rows and their bounds
 * straight into the builder's database; PlantRows and PlantRow then query that file directly, so a
 * test can compare the stored rows before and after a server call. Structure rows go in by ID, and
 * a row of a deeper level belongs to the nearest earlier row of a shallower one.
 */
#include "tests/editing/bulk_plant.h"

#include "store/structure_record_set.h"
#include "tests/namespace/tag_file_rows.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/tag_file_builder.h"
#include "tfserver/constants.h"

namespace tfs::bulk_test {

using tag_file_rows::AddBounds;
using tag_file_rows::AddStructureRow;
using tag_file_rows::AddSymbol;
using tag_file_rows::Member;
using tag_file_rows::Symbol;

void BuildPlant(const std::string& path) {
  tag_file_test::TagFileBuilder builder(path);
  builder.AddResource("PLC1", "C:\\prog").AddLookupTable();
  tf::dao::Database& db = builder.Database();
  store::TagListRow motor = Symbol("Motor", TYPE_BOOL, "M0.0");
  // Motor alone carries a time stamp, so a test can tell a stamped row from the others.
  motor.m_TimeStamp = 46279.5;
  AddSymbol(db, "PLC1", motor);
  AddSymbol(db, "PLC1", Symbol("Speed", TYPE_INT, "MW2"));
  AddSymbol(db, "PLC1", Symbol("Level", TYPE_WORD, "MW4"));
  AddSymbol(db, "PLC1", Symbol("Flag", TYPE_BYTE, "MB6"));
  AddSymbol(db, "PLC1", Symbol("DB1", 25, "DB1", "UDT1"));
  AddSymbol(db, "PLC1", Symbol("DB2", 25, "DB2", "UDT2"));
  AddSymbol(db, "PLC1", Symbol("BLK", 25, "DB9", "UDT9"));
  AddSymbol(db, "PLC1", Symbol("Lonely", 25, "DB8", "UDT8"));
  // Member gives a row only its address, so the block helper sets Connection as well to the same
  // "---".
  const auto block = [&](LONG id, const char* name) {
    store::StructureRow row = Member(id, 1, name, TYPE_BLOCK, 0, 0, 0, "---");
    row.m_Connection = "---";
    AddStructureRow(db, "PLC1", row);
  };
  block(1, "DB1");
  // A at level 2 followed by X at level 3 makes X a child of A; S at level 2 then closes A and is
  // a sibling of it under DB1.
  store::StructureRow a = Member(2, 2, "A", TYPE_STRUCT, 32, 0, 0, "DB1.DBB0");
  a.m_BlockType = "T_A";
  AddStructureRow(db, "PLC1", a);
  store::StructureRow x = Member(3, 3, "X", TYPE_INT, 16, 0, 0, "DB1.DBW0");
  x.m_Visible = 255;
  AddStructureRow(db, "PLC1", x);
  // S gets no address argument, leaving it without an address.
  AddStructureRow(db, "PLC1", Member(4, 2, "S", TYPE_STRING, 258, 32));
  AddStructureRow(db, "PLC1", Member(5, 2, "ARR", TYPE_INT, 160, 288, 2, "DB1.DBW36"));
  // Bounds rows are keyed by member ID and dimension: ARR (ID 5) gets dimension 1 from 0 to 9 and
  // dimension 2 from 1 to 3.
  AddBounds(db, "PLC1", 5, 1, 0, 9);
  AddBounds(db, "PLC1", 5, 2, 1, 3);
  block(6, "DB2");
  AddStructureRow(db, "PLC1", Member(7, 2, "A", TYPE_INT, 16, 0, 0, "DB2.DBW0"));
  store::StructureRow c = Member(8, 2, "C", TYPE_STRUCT, 16, 16, 0, "DB2.DBB2");
  c.m_BlockType = "T_C";
  AddStructureRow(db, "PLC1", c);
  AddStructureRow(db, "PLC1", Member(9, 3, "Y", TYPE_INT, 16, 0, 0, "DB2.DBW2"));
  // BLK's tree has the single member m; Lonely gets a symbol but no tree at all.
  block(10, "BLK");
  AddStructureRow(db, "PLC1", Member(11, 2, "m", TYPE_INT, 16, 0, 0, "DB9.DBW0"));
}

std::string PlantRows(const std::string& path) {
  // Three statements in one call, each with an ORDER BY, so the text is stable and two snapshots
  // can be compared directly.
  return test_support::RawSql(path,
                              "SELECT * FROM [Tag List PLC1] ORDER BY [Symbol Name]; "
                              "SELECT * FROM [Structure PLC1] ORDER BY ID; "
                              "SELECT * FROM [Bounds PLC1] ORDER BY ID, Dimension;");
}

std::string PlantRow(const std::string& path, const std::string& table, const std::string& columns,
                     const std::string& where) {
  // The table name gets " PLC1" appended inside the brackets, and where is pasted in as is, so
  // callers pass a ready SQL condition.
  return test_support::RawSql(path, "SELECT " + columns + " FROM [" + table + " PLC1] WHERE " + where);
}

}  // namespace tfs::bulk_test
