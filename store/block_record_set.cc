/*
 * Describes the Block table once, in kTable, and derives from it both the column bindings the
 * record class reads and writes through and the table definition used to create it, so the two
 * cannot drift apart.
 */
#include "store/block_record_set.h"

#include <array>

#include "store/table_layout.h"
#include "store/table_schema.h"

namespace tfs {

namespace {

using Row = store::BlockRow;
using store::BoundColumn;
using tf::dao::FieldType;

// The primary key is Block Type, and a second unique index keeps each Symbol Name on only one
// block row.
constexpr store::TableSchema kTable{
    std::array{
        BoundColumn("Block Type", FieldType::kText, 50, &Row::m_BlockType),
        BoundColumn("Symbol Name", FieldType::kText, 50, &Row::m_SymbolName),
        BoundColumn("Time Stamp", FieldType::kDate, 8, &Row::m_TimeStamp),
    },
    std::array{store::PrimaryKey({"Block Type"}), store::UniqueIndex("SecondaryIndex", {"Symbol Name"})},
};

}  // namespace

CBlockRecordSet::CBlockRecordSet(tf::dao::Database* database) : CRecordSet(database, kTable.Bindings()) {}

HRESULT CBlockRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CBlockRecordSet::Layout(std::string_view name) { return kTable.Layout(name); }

}  // namespace tfs
