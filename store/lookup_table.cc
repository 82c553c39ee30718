#include "store/lookup_table.h"

#include <array>

#include "store/table_layout.h"

namespace {

using Row = store::LookupTableRow;
using tf::dao::FieldType;

// The address column is bound as "absoluteAddress": column names match
// without regard to case.
constexpr std::array kBindings = {
    store::Bind("ElementName", &Row::m_ElementName),
    store::Bind("absoluteAddress", &Row::m_AbsoluteAddress),
    store::Bind("Server", &Row::m_Server),
};

}  // namespace

CLookupTable::CLookupTable(tf::dao::Database* database) : CRecordSet(database, kBindings) {}

HRESULT CLookupTable::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CLookupTable::Layout(std::string_view name) {
  tf::dao::TableDefInfo table;
  table.name = name;
  table.fields = {
      store::Column("Index", FieldType::kLong, 4, tf::dao::dbAutoIncrField),
      store::Column("ElementName", FieldType::kMemo, 1024),
      store::Column("AbsoluteAddress", FieldType::kMemo, 1024),
      store::Column("Server", FieldType::kMemo, 512),
  };
  table.indexes.push_back(store::PrimaryKeyIndex({"Index"}));
  return table;
}
