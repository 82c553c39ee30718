/*
 * Binds the Resource table's nine columns to ResourceRow's members and describes the same table
 * for creation, both from one schema, so the bindings and the created layout cannot drift apart.
 * CreateTable hands Layout to the shared creator, which answers E_CREATETABLEFAILED for a null
 * database or any raised error.
 */
#include "store/resource_record_set.h"

#include <array>

#include "store/table_layout.h"
#include "store/table_schema.h"

namespace tfs {

namespace {

using Row = store::ResourceRow;
using store::BoundColumn;
using tf::dao::FieldType;

// Column order follows ResourceRow; the key Resource ID is 50 wide, the most MakeSafeName returns.
constexpr store::TableSchema kTable{
    std::array{
        BoundColumn("Resource ID", FieldType::kText, 50, &Row::m_ResourceID),
        BoundColumn("Vext Path", FieldType::kText, 255, &Row::m_VextPath),
        BoundColumn("DCOM Address", FieldType::kText, 255, &Row::m_DCOMAddress),
        BoundColumn("Time Stamp", FieldType::kDate, 8, &Row::m_TimeStamp),
        BoundColumn("Instance Name", FieldType::kText, 255, &Row::m_InstanceName),
        BoundColumn("Moniker", FieldType::kText, 255, &Row::m_Moniker),
        BoundColumn("Version", FieldType::kText, 40, &Row::m_Version),
        BoundColumn("Default Resource", FieldType::kText, 10, &Row::m_DefaultResource),
        BoundColumn("Dirty Flag", FieldType::kText, 10, &Row::m_DirtyFlag),
    },
    std::array{store::PrimaryKey({"Resource ID"})},
};

}  // namespace

// An empty Open source falls back to "[Resource]".
CResourceRecordSet::CResourceRecordSet(tf::dao::Database* database)
    : CRecordSet(database, kTable.Bindings(), "[Resource]") {}

HRESULT CResourceRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CResourceRecordSet::Layout(std::string_view name) { return kTable.Layout(name); }

}  // namespace tfs
