#include "store/lookup_table.h"

#include <array>

#include "store/table_layout.h"
#include "store/table_schema.h"

namespace tfs {

namespace {

using Row = store::LookupTableRow;
using store::BoundColumn;
using tf::dao::FieldType;

constexpr store::TableSchema kTable{
    std::array{
        // The engine numbers the rows; a writer never sets Index, and no
        // reader needs it, so the record class does not exchange it.
        store::UnboundColumn<Row>("Index", FieldType::kLong, 4, tf::dao::dbAutoIncrField),
        BoundColumn("ElementName", FieldType::kMemo, 1024, &Row::m_ElementName),
        BoundColumn("AbsoluteAddress", FieldType::kMemo, 1024, &Row::m_AbsoluteAddress).BoundAs("absoluteAddress"),
        BoundColumn("Server", FieldType::kMemo, 512, &Row::m_Server),
    },
    std::array{store::PrimaryKey({"Index"})},
};

}  // namespace

CLookupTable::CLookupTable(tf::dao::Database* database) : CRecordSet(database, kTable.Bindings()) {}

HRESULT CLookupTable::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CLookupTable::Layout(std::string_view name) { return kTable.Layout(name); }

}  // namespace tfs
