/*
 * Describes the Bounds table once, in kTable: the constructor takes its bindings from it, and
 * Layout builds the definition that CreateTable hands to CreateTableFromLayout, so bindings and
 * table share one column list.
 */
#include "store/bounds_record_set.h"

#include <array>

#include "store/table_layout.h"
#include "store/table_schema.h"

namespace tfs {

namespace {

using Row = store::BoundsRow;
using store::BoundColumn;
using tf::dao::FieldType;

// The key on ID and Dimension allows one row per dimension of each member; the bound columns
// follow BoundsRow's member order.
constexpr store::TableSchema kTable{
    std::array{
        BoundColumn("ID", FieldType::kLong, 4, &Row::m_ID),
        BoundColumn("Dimension", FieldType::kByte, 1, &Row::m_Dimension),
        BoundColumn("Low Bound", FieldType::kInteger, 2, &Row::m_LowBound),
        BoundColumn("High Bound", FieldType::kInteger, 2, &Row::m_HighBound),
    },
    std::array{store::PrimaryKey({"ID", "Dimension"})},
};

}  // namespace

CBoundsRecordSet::CBoundsRecordSet(tf::dao::Database* database) : CRecordSet(database, kTable.Bindings()) {}

HRESULT CBoundsRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CBoundsRecordSet::Layout(std::string_view name) { return kTable.Layout(name); }

}  // namespace tfs
