// A tag-file table declared once, at compile time: its columns as created
// (name, engine type, size, field attributes), the row member each column
// binds to, and its indexes. The record class's binding and the table's
// layout are both derived from this one list, so they cannot disagree.
//
// A schema that does not hold together stops the build: a member whose type
// cannot hold its column's values, an index over a name that is no column,
// two columns of one name, a member bound twice.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "store/column_binding.h"
#include "store/table_layout.h"
#include "tfplatform/com/types.h"
#include "tfplatform/dao/schema.h"
#include "tfplatform/text/ascii.h"

namespace tfs::store {

namespace schema_error {

// Never defined, never called at run time: a schema check that fails during
// constant evaluation reaches one of these, and the compiler's message names
// it.
void MemberTypeCannotHoldColumnType();
void TooManyIndexFields();
void IndexFieldIsNotAColumn();
void ColumnNameRepeated();
void MemberBoundTwice();
void BoundNameIsNotTheColumnName();

}  // namespace schema_error

// Whether a member of type T holds the values of a column of `type`: texts
// and memos in std::string, each integer at its own width, doubles and dates
// (an automation date) in double.
template <class T>
constexpr bool MemberHolds(tf::dao::FieldType type) {
  using tf::dao::FieldType;
  switch (type) {
    case FieldType::kText:
    case FieldType::kMemo:
      return std::is_same_v<T, std::string>;
    case FieldType::kByte:
      return std::is_same_v<T, BYTE>;
    case FieldType::kInteger:
      return std::is_same_v<T, SHORT>;
    case FieldType::kLong:
      return std::is_same_v<T, LONG>;
    case FieldType::kDouble:
    case FieldType::kDate:
      return std::is_same_v<T, double>;
    default:
      return false;
  }
}

// One column of a table, in the table's column order.
template <class Row>
struct TableColumn {
  std::string_view name;
  tf::dao::FieldType type = tf::dao::FieldType::kText;
  long size = 0;  // handed to the engine; matters only for text columns
  long attributes = 0;
  // None: the table has the column, the record class does not exchange it.
  std::optional<typename ColumnBinding<Row>::Member> member;
  // The name the binding matches the column by, when it spells the column's
  // name in another case (the engine matches names without regard to case).
  std::string_view bound_as;

  consteval TableColumn BoundAs(std::string_view spelling) const {
    if (!tf::text::EqualsIgnoringAsciiCase(spelling, name)) schema_error::BoundNameIsNotTheColumnName();
    TableColumn column = *this;
    column.bound_as = spelling;
    return column;
  }
};

// A column exchanged with `member`.
template <class Row, class T>
consteval TableColumn<Row> BoundColumn(std::string_view name, tf::dao::FieldType type, long size, T Row::*member,
                                       long attributes = 0) {
  if (!MemberHolds<T>(type)) schema_error::MemberTypeCannotHoldColumnType();
  return TableColumn<Row>{name, type, size, attributes, member, {}};
}

// A column the table has and the record class leaves to the engine.
template <class Row>
consteval TableColumn<Row> UnboundColumn(std::string_view name, tf::dao::FieldType type, long size,
                                         long attributes = 0) {
  return TableColumn<Row>{name, type, size, attributes, std::nullopt, {}};
}

// An index, its fields ascending, never clustered. The fields are held in
// place (no table has more than kMaxIndexFields) so that an index is a
// compile-time value.
struct TableIndex {
  static constexpr std::size_t kMaxIndexFields = 4;

  std::string_view name;
  std::array<std::string_view, kMaxIndexFields> fields{};
  std::size_t field_count = 0;
  bool primary = false;
  bool unique = false;
  bool required = false;
  bool ignore_nulls = false;

  constexpr std::span<const std::string_view> Fields() const { return {fields.data(), field_count}; }
  tf::dao::IndexInfo Info() const;
};

// Neither primary nor unique nor required; nulls not ignored.
consteval TableIndex IndexOver(std::string_view name, std::initializer_list<std::string_view> fields) {
  if (fields.size() > TableIndex::kMaxIndexFields) schema_error::TooManyIndexFields();
  TableIndex index;
  index.name = name;
  for (std::string_view field : fields) index.fields[index.field_count++] = field;
  return index;
}

// "PrimaryKey": primary, unique, required, nulls not ignored.
consteval TableIndex PrimaryKey(std::initializer_list<std::string_view> fields) {
  TableIndex index = IndexOver("PrimaryKey", fields);
  index.primary = true;
  index.unique = true;
  index.required = true;
  return index;
}

// Unique among the rows that have its fields: not primary, not required,
// nulls ignored.
consteval TableIndex UniqueIndex(std::string_view name, std::initializer_list<std::string_view> fields) {
  TableIndex index = IndexOver(name, fields);
  index.unique = true;
  index.ignore_nulls = true;
  return index;
}

// A table's columns and indexes, and the record class's binding derived from
// them: the bound columns in column order. It is built and checked while
// compiling; keep it in a constexpr variable at namespace scope, as the record
// class holds on to its binding for the program's lifetime.
template <class Row, std::size_t kColumnCount, std::size_t kIndexCount>
class TableSchema {
 public:
  consteval TableSchema(const std::array<TableColumn<Row>, kColumnCount>& columns,
                        const std::array<TableIndex, kIndexCount>& indexes)
      : columns_(columns), indexes_(indexes) {
    for (std::size_t i = 0; i < kColumnCount; ++i) {
      const TableColumn<Row>& column = columns_[i];
      for (std::size_t j = 0; j < i; ++j) {
        if (tf::text::EqualsIgnoringAsciiCase(columns_[j].name, column.name)) schema_error::ColumnNameRepeated();
        if (column.member && columns_[j].member == column.member) schema_error::MemberBoundTwice();
      }
      if (!column.member) continue;
      bindings_[bound_count_++] = ColumnBinding<Row>{column.bound_as.empty() ? column.name : column.bound_as,
                                                     *column.member, column.type == tf::dao::FieldType::kDate};
    }
    for (const TableIndex& index : indexes_) {
      for (std::string_view field : index.Fields()) {
        if (!HasColumn(field)) schema_error::IndexFieldIsNotAColumn();
      }
    }
  }

  // What the record class exchanges, in column order.
  constexpr std::span<const ColumnBinding<Row>> Bindings() const { return {bindings_.data(), bound_count_}; }

  // The table as created under `name`.
  tf::dao::TableDefInfo Layout(std::string_view name) const {
    tf::dao::TableDefInfo table;
    table.name = name;
    table.fields.reserve(kColumnCount);
    for (const TableColumn<Row>& column : columns_) {
      table.fields.push_back(Column(column.name, column.type, column.size, column.attributes));
    }
    table.indexes.reserve(kIndexCount);
    for (const TableIndex& index : indexes_) table.indexes.push_back(index.Info());
    return table;
  }

 private:
  constexpr bool HasColumn(std::string_view name) const {
    for (const TableColumn<Row>& column : columns_) {
      if (column.name == name) return true;
    }
    return false;
  }

  std::array<TableColumn<Row>, kColumnCount> columns_;
  std::array<TableIndex, kIndexCount> indexes_;
  std::array<ColumnBinding<Row>, kColumnCount> bindings_{};
  std::size_t bound_count_ = 0;
};

}  // namespace tfs::store
