/*
 * Describes the Connection table once, in kTable, from which the constructor takes its bindings
 * and Layout the definition that CreateTable adds.
 */
#include "store/connection_record_set.h"

#include <array>

#include "store/table_layout.h"
#include "store/table_schema.h"

namespace tfs {

namespace {

using Row = store::ConnectionRow;
using store::BoundColumn;
using tf::dao::FieldType;

// Keyed on Connection, so each connection text appears in only one row.
constexpr store::TableSchema kTable{
    std::array{
        BoundColumn("Connection", FieldType::kText, 100, &Row::m_Connection),
        BoundColumn("Default Connection", FieldType::kText, 10, &Row::m_DefaultConnection),
    },
    std::array{store::PrimaryKey({"Connection"})},
};

}  // namespace

CConnectionRecordSet::CConnectionRecordSet(tf::dao::Database* database) : CRecordSet(database, kTable.Bindings()) {}

// Passes the Layout function with the name, so the created table is built from the same kTable as
// the bindings.
HRESULT CConnectionRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CConnectionRecordSet::Layout(std::string_view name) { return kTable.Layout(name); }

}  // namespace tfs
