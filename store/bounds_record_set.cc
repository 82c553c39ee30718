#include "store/bounds_record_set.h"

#include <array>

#include "store/table_layout.h"

namespace {

using Row = store::BoundsRow;
using tf::dao::FieldType;

constexpr std::array kBindings = {
    store::Bind("ID", &Row::m_ID),
    store::Bind("Dimension", &Row::m_Dimension),
    store::Bind("Low Bound", &Row::m_LowBound),
    store::Bind("High Bound", &Row::m_HighBound),
};

}  // namespace

CBoundsRecordSet::CBoundsRecordSet(tf::dao::Database* database) : CRecordSet(database, kBindings) {}

HRESULT CBoundsRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CBoundsRecordSet::Layout(std::string_view name) {
  tf::dao::TableDefInfo table;
  table.name = name;
  table.fields = {
      store::Column("ID", FieldType::kLong, 4),
      store::Column("Dimension", FieldType::kByte, 1),
      store::Column("Low Bound", FieldType::kInteger, 2),
      store::Column("High Bound", FieldType::kInteger, 2),
  };
  table.indexes.push_back(store::PrimaryKeyIndex({"ID", "Dimension"}));
  return table;
}
