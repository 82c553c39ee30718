#include "store/resource_record_set.h"

#include <array>

#include "store/table_layout.h"

namespace {

using Row = store::ResourceRow;
using tf::dao::FieldType;

constexpr std::array kBindings = {
    store::Bind("Resource ID", &Row::m_ResourceID),
    store::Bind("Vext Path", &Row::m_VextPath),
    store::Bind("DCOM Address", &Row::m_DCOMAddress),
    store::BindDate("Time Stamp", &Row::m_TimeStamp),
    store::Bind("Instance Name", &Row::m_InstanceName),
    store::Bind("Moniker", &Row::m_Moniker),
    store::Bind("Version", &Row::m_Version),
    store::Bind("Default Resource", &Row::m_DefaultResource),
    store::Bind("Dirty Flag", &Row::m_DirtyFlag),
};

}  // namespace

CResourceRecordSet::CResourceRecordSet(tf::dao::Database* database) : CRecordSet(database, kBindings, "[Resource]") {}

HRESULT CResourceRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CResourceRecordSet::Layout(std::string_view name) {
  tf::dao::TableDefInfo table;
  table.name = name;
  table.fields = {
      store::Column("Resource ID", FieldType::kText, 50),    store::Column("Vext Path", FieldType::kText, 255),
      store::Column("DCOM Address", FieldType::kText, 255),  store::Column("Time Stamp", FieldType::kDate, 8),
      store::Column("Instance Name", FieldType::kText, 255), store::Column("Moniker", FieldType::kText, 255),
      store::Column("Version", FieldType::kText, 40),        store::Column("Default Resource", FieldType::kText, 10),
      store::Column("Dirty Flag", FieldType::kText, 10),
  };
  table.indexes.push_back(store::PrimaryKeyIndex({"Resource ID"}));
  return table;
}
