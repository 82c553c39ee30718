// Filling a table that a write has just made (or emptied) with many rows.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "tfplatform/exports.h"

// Internal to libtfplatform.so: declared before the exported part.
namespace tf::dao {
struct TableFillState;
}  // namespace tf::dao

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

class Database;

// Appends rows to one table through one prepared INSERT of the given
// columns, and keeps the table's declared extra indexes (Engine::
// DeclareExtraIndex) out of the way while it fills: they are dropped when
// the fill begins and built once, over all the rows, by Finish. Sorting the
// rows once costs far less than placing every row into each index as it
// comes.
//
// Only inside a write that holds the lock (a WriteTransaction, or an
// operation whose write BeginWrite started): the dropped indexes and the
// rows then land together with the rebuilt indexes, or not at all; a fill
// killed or rolled back anywhere leaves the table as it was before the
// write. When the fill goes without Finish (an exception on its way out),
// it builds the indexes then, dropping any error: the write still holds
// them if it commits. A table that ends up without them (a failure there)
// stays correct and gets them on the next writable open.
//
// Every call raises DaoError on failure (std::bad_alloc when memory runs
// out); a failed Append inserts nothing and leaves the fill usable.
class TableFill {
 public:
  // `table` must exist; `columns` name the columns of every row, in the
  // order of the values (the others take their defaults). Raises 3000
  // outside a write, 3078 for a missing table, 3265 for a missing column.
  TableFill(Database& database, std::string_view table, std::span<const std::string_view> columns);
  ~TableFill();
  TableFill(const TableFill&) = delete;
  TableFill& operator=(const TableFill&) = delete;

  // The value of column `index` (a position in `columns`) for the next
  // Append. The text is not copied: it must stay as it is until Append.
  // An empty text is stored as null, as the record classes store it.
  void SetText(int index, std::string_view text);
  void SetNull(int index);
  // Inserts a row of the values set since the last Append (a column not
  // set is null) and clears them.
  void Append();
  // Builds the indexes the fill dropped. Append raises 3000 afterwards.
  void Finish();

 private:
  std::unique_ptr<TableFillState> state_;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
