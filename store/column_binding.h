// A record class's binding of one column: the column's name and the row
// member it exchanges with. A record class's bindings come from its table's
// schema (store/table_schema.h), bound columns in the table's column order.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tfplatform/com/types.h"

namespace tfs::store {

// Members are texts (UTF-8), bytes, shorts, longs and doubles; a date is a
// double member (an automation date) flagged as such.
template <class Row>
struct ColumnBinding {
  using Member = std::variant<std::string Row::*, BYTE Row::*, SHORT Row::*, LONG Row::*, double Row::*>;

  std::string_view column;  // matched without regard to case
  Member member;
  bool is_date = false;
};

}  // namespace tfs::store
