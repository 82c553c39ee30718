/*
 * Declares the Tag List table once as kTable. The constructor hands kTable's bindings to
 * CRecordSet, and Layout builds the created table from the same list, so the rows read and the
 * table made follow one set of columns.
 */
#include "store/tag_list_record_set.h"

#include <array>

#include "store/table_layout.h"
#include "store/table_schema.h"

namespace tfs {

namespace {

using Row = store::TagListRow;
using store::BoundColumn;
using tf::dao::FieldType;

// Every column is bound. The primary key on Symbol Name makes a second row with an existing name
// fail. Time Stamp's kDate type marks its binding as a date.
constexpr store::TableSchema kTable{
    std::array{
        BoundColumn("Symbol Name", FieldType::kText, 255, &Row::m_SymbolName),
        BoundColumn("Data Type", FieldType::kByte, 1, &Row::m_DataType),
        BoundColumn("Block Type", FieldType::kText, 255, &Row::m_BlockType),
        BoundColumn("Address", FieldType::kText, 255, &Row::m_Address),
        BoundColumn("Source", FieldType::kByte, 1, &Row::m_Source),
        BoundColumn("Time Stamp", FieldType::kDate, 8, &Row::m_TimeStamp),
        BoundColumn("Connection", FieldType::kText, 100, &Row::m_Connection),
        BoundColumn("Access", FieldType::kByte, 1, &Row::m_Access),
        BoundColumn("Visible", FieldType::kByte, 1, &Row::m_Visible),
        BoundColumn("EUHi", FieldType::kDouble, 0, &Row::m_EUHi),
        BoundColumn("EULo", FieldType::kDouble, 0, &Row::m_EULo),
        BoundColumn("Updated", FieldType::kByte, 0, &Row::m_Updated),
    },
    std::array{store::PrimaryKey({"Symbol Name"})},
};

}  // namespace

// kTable lives at namespace scope for the whole program, so the span of bindings held by
// CRecordSet stays valid.
CTagListRecordSet::CTagListRecordSet(tf::dao::Database* database) : CRecordSet(database, kTable.Bindings()) {}

HRESULT CTagListRecordSet::CreateTable(std::string_view name) noexcept {
  // Layout is static, so its address fits TableLayoutFunction.
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CTagListRecordSet::Layout(std::string_view name) { return kTable.Layout(name); }

}  // namespace tfs
