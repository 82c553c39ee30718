#include "store/tag_list_record_set.h"

#include <array>

#include "store/table_layout.h"

namespace {

using Row = store::TagListRow;
using tf::dao::FieldType;

constexpr std::array kBindings = {
    store::Bind("Symbol Name", &Row::m_SymbolName),
    store::Bind("Data Type", &Row::m_DataType),
    store::Bind("Block Type", &Row::m_BlockType),
    store::Bind("Address", &Row::m_Address),
    store::Bind("Source", &Row::m_Source),
    store::BindDate("Time Stamp", &Row::m_TimeStamp),
    store::Bind("Connection", &Row::m_Connection),
    store::Bind("Access", &Row::m_Access),
    store::Bind("Visible", &Row::m_Visible),
    store::Bind("EUHi", &Row::m_EUHi),
    store::Bind("EULo", &Row::m_EULo),
    store::Bind("Updated", &Row::m_Updated),
};

}  // namespace

CTagListRecordSet::CTagListRecordSet(tf::dao::Database* database) : CRecordSet(database, kBindings) {}

HRESULT CTagListRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CTagListRecordSet::Layout(std::string_view name) {
  tf::dao::TableDefInfo table;
  table.name = name;
  table.fields = {
      store::Column("Symbol Name", FieldType::kText, 255), store::Column("Data Type", FieldType::kByte, 1),
      store::Column("Block Type", FieldType::kText, 255),  store::Column("Address", FieldType::kText, 255),
      store::Column("Source", FieldType::kByte, 1),        store::Column("Time Stamp", FieldType::kDate, 8),
      store::Column("Connection", FieldType::kText, 100),  store::Column("Access", FieldType::kByte, 1),
      store::Column("Visible", FieldType::kByte, 1),       store::Column("EUHi", FieldType::kDouble, 0),
      store::Column("EULo", FieldType::kDouble, 0),        store::Column("Updated", FieldType::kByte, 0),
  };
  table.indexes.push_back(store::PrimaryKeyIndex({"Symbol Name"}));
  return table;
}
