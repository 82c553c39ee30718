#include "store/connection_record_set.h"

#include <array>

#include "store/table_layout.h"

namespace {

using Row = store::ConnectionRow;
using tf::dao::FieldType;

constexpr std::array kBindings = {
    store::Bind("Connection", &Row::m_Connection),
    store::Bind("Default Connection", &Row::m_DefaultConnection),
};

}  // namespace

CConnectionRecordSet::CConnectionRecordSet(tf::dao::Database* database) : CRecordSet(database, kBindings) {}

HRESULT CConnectionRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CConnectionRecordSet::Layout(std::string_view name) {
  tf::dao::TableDefInfo table;
  table.name = name;
  table.fields = {
      store::Column("Connection", FieldType::kText, 100),
      store::Column("Default Connection", FieldType::kText, 10),
  };
  table.indexes.push_back(store::PrimaryKeyIndex({"Connection"}));
  return table;
}
