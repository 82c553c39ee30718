/*
 * Binds the Structure table's fifteen columns to StructureRow's members and lays the table out for
 * creation. Bindings and layout are two separate lists here, so a column added to one must be
 * added to the other under the same name.
 */
#include "store/structure_record_set.h"

#include <array>

#include "store/table_layout.h"

namespace {

using Row = store::StructureRow;
using tf::dao::FieldType;

// Each name must match a layout column; opening a table that lacks one raises 3265.
constexpr std::array kBindings = {
    store::Bind("ID", &Row::m_ID),
    store::Bind("Level", &Row::m_Level),
    store::Bind("Symbol Name", &Row::m_SymbolName),
    store::Bind("Data Type", &Row::m_DataType),
    store::Bind("Block Type", &Row::m_BlockType),
    store::Bind("Size", &Row::m_Size),
    store::Bind("Offset", &Row::m_Offset),
    store::Bind("Array Dims", &Row::m_ArrayDims),
    store::Bind("Address", &Row::m_Address),
    store::Bind("Connection", &Row::m_Connection),
    store::Bind("Access", &Row::m_Access),
    store::Bind("Visible", &Row::m_Visible),
    store::Bind("EUHi", &Row::m_EUHi),
    store::Bind("EULo", &Row::m_EULo),
    store::Bind("Updated", &Row::m_Updated),
};

}  // namespace

// No default source is given, since each resource has its own "Structure <id>" table.
CStructureRecordSet::CStructureRecordSet(tf::dao::Database* database) : CRecordSet(database, kBindings) {}

// Same path as the Resource table: a null database or any raised error gives E_CREATETABLEFAILED.
HRESULT CStructureRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

// ID carries the updatable attribute, so its values come only from the code, as m_ID's note says.
tf::dao::TableDefInfo CStructureRecordSet::Layout(std::string_view name) {
  tf::dao::TableDefInfo table;
  table.name = name;
  table.fields = {
      store::Column("ID", FieldType::kLong, 4, tf::dao::dbUpdatableField),
      store::Column("Level", FieldType::kLong, 1),
      store::Column("Symbol Name", FieldType::kText, 255),
      store::Column("Data Type", FieldType::kByte, 1),
      store::Column("Block Type", FieldType::kText, 255),
      store::Column("Size", FieldType::kLong, 4),
      store::Column("Offset", FieldType::kLong, 4),
      store::Column("Array Dims", FieldType::kByte, 1),
      store::Column("Address", FieldType::kText, 255),
      store::Column("Connection", FieldType::kText, 100),
      store::Column("Access", FieldType::kByte, 1),
      store::Column("Visible", FieldType::kByte, 1),
      store::Column("EUHi", FieldType::kDouble, 0),
      store::Column("EULo", FieldType::kDouble, 0),
      store::Column("Updated", FieldType::kByte, 0),
  };
  // The only index in the layout is the primary key on ID; searches by Level, Symbol Name or Block
  // Type use the indexes declared to the engine, which never appear here.
  table.indexes.push_back(store::PrimaryKeyIndex({"ID"}));
  return table;
}
