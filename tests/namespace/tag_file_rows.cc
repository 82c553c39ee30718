/*
 * Builds rows for the namespace tests and writes them through the store's record set classes, then
 * reads tables back as plain text. Symbol and Member fill in a row with fixed connection, access,
 * visibility and range values. AddSymbol, AddStructureRow and AddBounds each open a resource's
 * table by its bracketed name, add one row and update it, all within one operation scope.
 * LookupEntries and ColumnTexts turn the Lookup Table, or any single column, into strings that
 * gtest can compare and print.
 */
#include "tests/namespace/tag_file_rows.h"

#include "store/bounds_record_set.h"
#include "store/table_names.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"

namespace tfs::tag_file_rows {

// Fields not set here, including m_Updated, keep the defaults of TagListRow.
store::TagListRow Symbol(std::string name, BYTE data_type, std::string address, std::string block_type) {
  store::TagListRow row;
  row.m_SymbolName = std::move(name);
  row.m_DataType = data_type;
  row.m_BlockType = std::move(block_type);
  row.m_Address = std::move(address);
  row.m_Connection = "S1\\CP1";
  row.m_Access = 3;
  row.m_Visible = 2;
  row.m_EUHi = 100.0;
  return row;
}

// As Symbol, for a row of a resource's structure table; array_dims and address default to 0 and
// empty.
store::StructureRow Member(LONG id, LONG level, std::string name, BYTE data_type, LONG size, LONG offset,
                           BYTE array_dims, std::string address) {
  store::StructureRow row;
  row.m_ID = id;
  row.m_Level = level;
  row.m_SymbolName = std::move(name);
  row.m_DataType = data_type;
  row.m_Size = size;
  row.m_Offset = offset;
  row.m_ArrayDims = array_dims;
  row.m_Address = std::move(address);
  row.m_Connection = "S1\\CP1";
  row.m_Access = 3;
  row.m_Visible = 2;
  row.m_EUHi = 100.0;
  return row;
}

using store::BracketedTableName;
using store::ResourceTable;

// The operation scope covers the whole write; per the header, the row is committed by the time the
// function returns.
void AddSymbol(tf::dao::Database& database, std::string_view resource, const store::TagListRow& row) {
  tf::dao::OperationScope scope(&database);
  CTagListRecordSet rows(&database);
  rows.Open(BracketedTableName(ResourceTable::kTagList, resource));
  rows.AddNew();
  // The record set is assigned through its TagListRow base, so only the row's fields are copied
  // into the new record.
  static_cast<store::TagListRow&>(rows) = row;
  // 0 is written as 0, not null: the sweep matches it.
  rows.SetFieldNull(&store::TagListRow::m_Updated, false);
  // Marked dirty so that Update writes Updated even when its value is 0.
  rows.SetFieldDirty(&store::TagListRow::m_Updated);
  rows.Update();
}

void AddStructureRow(tf::dao::Database& database, std::string_view resource, const store::StructureRow& row) {
  tf::dao::OperationScope scope(&database);
  CStructureRecordSet rows(&database);
  rows.Open(BracketedTableName(ResourceTable::kStructure, resource));
  rows.AddNew();
  static_cast<store::StructureRow&>(rows) = row;
  // As in AddSymbol: Updated is written as 0 rather than left null.
  rows.SetFieldNull(&store::StructureRow::m_Updated, false);
  rows.SetFieldDirty(&store::StructureRow::m_Updated);
  rows.Update();
}

void AddBounds(tf::dao::Database& database, std::string_view resource, LONG id, BYTE dimension, SHORT low, SHORT high) {
  tf::dao::OperationScope scope(&database);
  CBoundsRecordSet rows(&database);
  rows.Open(BracketedTableName(ResourceTable::kBounds, resource));
  rows.AddNew();
  // Every field is dirty and non-null, so all four values are written even when zero, for example
  // a low bound of 0.
  rows.SetAllFieldsDirty();
  rows.SetAllFieldsNull(false);
  rows.m_ID = id;
  rows.m_Dimension = dimension;
  rows.m_LowBound = low;
  rows.m_HighBound = high;
  rows.Update();
}

// Lets gtest print an Entry when an expectation on Entry vectors fails.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << entry.element_name << ", " << entry.runtime_name << ", " << entry.server << "}";
}

// Field indexes are looked up once by column name. Only Server is checked for null; element and
// runtime names are read as text directly.
std::vector<Entry> LookupEntries(tf::dao::Database& database) {
  std::vector<Entry> entries;
  auto rows = database.OpenRecordset("SELECT * FROM [Lookup Table] ORDER BY [Index]");
  const int element = rows->FieldIndex("ElementName");
  const int runtime = rows->FieldIndex("AbsoluteAddress");
  const int server = rows->FieldIndex("Server");
  for (; !rows->IsEOF(); rows->MoveNext()) {
    entries.push_back({std::string(rows->GetText(element)), std::string(rows->GetText(runtime)),
                       rows->IsNull(server) ? std::string("<null>") : std::string(rows->GetText(server))});
  }
  return entries;
}

// The query has no ORDER BY, so rows come in the order the record set gives them. A non-null value
// that is not text is read as an integer and printed, so an Updated of 0 becomes "0".
std::vector<std::string> ColumnTexts(tf::dao::Database& database, std::string_view table, std::string_view column) {
  std::vector<std::string> texts;
  auto rows = database.OpenRecordset("SELECT * FROM " + store::Bracketed(table));
  const int index = rows->FieldIndex(column);
  for (; !rows->IsEOF(); rows->MoveNext()) {
    if (rows->IsNull(index)) {
      texts.push_back("<null>");
    } else if (rows->GetValue(index).GetKind() == tf::dao::Value::Kind::kText) {
      texts.emplace_back(rows->GetText(index));
    } else {
      texts.push_back(std::to_string(rows->GetInteger(index)));
    }
  }
  return texts;
}

}  // namespace tfs::tag_file_rows
