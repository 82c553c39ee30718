#include "store/block_record_set.h"

#include <array>
#include <utility>

#include "store/table_layout.h"

namespace {

using Row = store::BlockRow;
using tf::dao::FieldType;

constexpr std::array kBindings = {
    store::Bind("Block Type", &Row::m_BlockType),
    store::Bind("Symbol Name", &Row::m_SymbolName),
    store::BindDate("Time Stamp", &Row::m_TimeStamp),
};

}  // namespace

CBlockRecordSet::CBlockRecordSet(tf::dao::Database* database) : CRecordSet(database, kBindings) {}

HRESULT CBlockRecordSet::CreateTable(std::string_view name) noexcept {
  return store::CreateTableFromLayout(GetDatabase(), &Layout, name);
}

tf::dao::TableDefInfo CBlockRecordSet::Layout(std::string_view name) {
  tf::dao::TableDefInfo table;
  table.name = name;
  table.fields = {
      store::Column("Block Type", FieldType::kText, 50),
      store::Column("Symbol Name", FieldType::kText, 50),
      store::Column("Time Stamp", FieldType::kDate, 8),
  };
  table.indexes.push_back(store::PrimaryKeyIndex({"Block Type"}));
  tf::dao::IndexInfo secondary;
  secondary.name = "SecondaryIndex";
  secondary.fields = {{"Symbol Name", false}};
  secondary.unique = true;
  secondary.ignoreNulls = true;
  table.indexes.push_back(std::move(secondary));
  return table;
}
