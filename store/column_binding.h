// The declarative binding of a record class: one entry per bound column, in
// the table's column order, naming the column and the row member it
// exchanges with.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tfplatform/com/types.h"

namespace store {

// Members are texts (UTF-8), bytes, shorts, longs and doubles; a date is a
// double member (an automation date) flagged as such.
template <class Row>
struct ColumnBinding {
  using Member = std::variant<std::string Row::*, BYTE Row::*, SHORT Row::*, LONG Row::*, double Row::*>;

  std::string_view column;  // matched without regard to case
  Member member;
  bool isDate = false;
};

template <class Row, class T>
constexpr ColumnBinding<Row> Bind(std::string_view column, T Row::*member) {
  return ColumnBinding<Row>{column, member, false};
}

template <class Row>
constexpr ColumnBinding<Row> BindDate(std::string_view column, DATE Row::*member) {
  return ColumnBinding<Row>{column, member, true};
}

}  // namespace store
