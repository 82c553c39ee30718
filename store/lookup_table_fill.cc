#include "store/lookup_table_fill.h"

#include <array>

#include "store/table_names.h"

namespace tfs::store {

namespace {

// The columns of every row, in the order Append takes them.
constexpr std::array<std::string_view, 3> kColumns{"ElementName", "AbsoluteAddress", "Server"};

}  // namespace

LookupTableFill::LookupTableFill(tf::dao::Database& database) : fill_(database, kLookupTableName, kColumns) {}

void LookupTableFill::Append(std::string_view element_name, std::string_view runtime_name, std::string_view server) {
  fill_.SetText(0, element_name);
  fill_.SetText(1, runtime_name);
  fill_.SetText(2, server);
  fill_.Append();
}

void LookupTableFill::Finish() { fill_.Finish(); }

}  // namespace tfs::store
