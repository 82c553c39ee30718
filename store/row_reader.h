// A forward walk over one table inside a write that holds the lock, read
// into a record class's row without the record set's cached rows.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "store/column_binding.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/snapshot_reader.h"
#include "tfplatform/dao/write_transaction.h"

namespace tfs::store {

namespace detail {

// The field of the reader named as `column` (without regard to ASCII case),
// or raises 3265 as a record class does for a column the table lacks.
int FieldNamed(const tf::dao::SnapshotReader& reader, std::string_view column);

}  // namespace detail

// For a reader of a whole table (the Lookup Table's generation) that writes
// only other tables while it walks: see tf::dao::SnapshotReader. A row reads
// as the record class of the same bindings reads it (a null number as 0, a
// null text as the empty text, numbers cut to the member's width).
template <class Row>
class RowReader {
 public:
  using Binding = ColumnBinding<Row>;

  // Opens `source` (a table name or SELECT of the dialect) on its first row.
  // Raises as the engine does.
  RowReader(const tf::dao::WriteTransaction& write, tf::dao::Database& database, std::string_view source,
            std::span<const Binding> bindings)
      : rows_(write, database, source), bindings_(bindings) {
    fields_.reserve(bindings.size());
    for (const Binding& binding : bindings) fields_.push_back(detail::FieldNamed(rows_, binding.column));
  }

  bool AtEnd() const { return rows_.AtEnd(); }
  void MoveNext() { rows_.MoveNext(); }
  // Places the walk on the first row that `filter` matches, or answers
  // false and leaves it where it was.
  bool FindFirst(std::string_view filter) { return rows_.FindFirst(filter); }

  // The current row's bound columns into `row`. Raises 3021 at the end.
  void Read(Row& row) {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
      const int field = fields_[i];
      std::visit(
          [&](auto member) {
            auto& target = row.*member;
            using T = std::remove_reference_t<decltype(target)>;
            if constexpr (std::is_same_v<T, std::string>) {
              target.assign(rows_.GetText(field));
            } else if constexpr (std::is_same_v<T, double>) {
              target = rows_.GetDouble(field);
            } else {
              target = static_cast<T>(rows_.GetInteger(field));
            }
          },
          bindings_[i].member);
    }
  }

 private:
  tf::dao::SnapshotReader rows_;
  std::span<const Binding> bindings_;
  std::vector<int> fields_;  // the reader's field of each binding
};

}  // namespace tfs::store
