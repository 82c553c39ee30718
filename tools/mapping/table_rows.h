// One table of a tag file walked for an export: a forward walk over chosen
// columns whose texts are checked to be UTF-8 as they are read, so that no
// writer is handed a text it cannot write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tfplatform/dao/database.h"
#include "tfplatform/dao/read_snapshot.h"
#include "tfplatform/dao/snapshot_reader.h"
#include "tools/mapping/description.h"

namespace mapping {

class TableRows {
 public:
  // Opens "SELECT <columns> FROM [<table>] [WHERE <where>]" (primary-key
  // order) on its first row, read as `snapshot` sees the database; the walk
  // must end before the snapshot does. `key_column` (an index into
  // `columns`) names a row in messages. Raises ExportError for a table name
  // the brackets cannot hold, DaoError when the table cannot be read.
  TableRows(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database, std::string table,
            std::string_view columns, int key_column, std::string_view where = {});
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  const std::string& Table() const { return table_; }
  bool AtEnd() const { return rows_->AtEnd(); }
  void Next() { rows_->MoveNext(); }
  // Places the walk on the first row from here on that `filter` matches, or
  // answers false and leaves it where it was.
  bool FindFirst(std::string_view filter) { return rows_->FindFirst(filter); }

  bool IsNull(int column) { return rows_->IsNull(column); }
  std::int64_t Integer(int column) { return rows_->GetInteger(column); }
  double Double(int column) { return rows_->GetDouble(column); }
  // The text of a column, null read as the empty text. Valid until the next
  // call on this object. Raises ExportError naming the table, the row and the
  // column when it is no UTF-8.
  std::string_view Text(int column);
  void ReadText(int column, std::string& out) { out.assign(Text(column)); }
  void ReadText(int column, OptionalText& out);

 private:
  [[noreturn]] void ThrowBadText(int column);

  std::string table_;
  int key_column_;
  std::unique_ptr<tf::dao::SnapshotReader> rows_;
};

}  // namespace mapping
