// A forward walk over the rows of one table inside a read snapshot, read
// straight from SQLite's statement: for readers of a whole table (an
// export) that need neither the record sets' cached rows nor their checks
// for changes made meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "tfplatform/dao/schema.h"
#include "tfplatform/exports.h"

// Internal to libtfplatform.so: declared before the exported part.
namespace tf::dao {
struct SnapshotReaderState;
}  // namespace tf::dao

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

class Database;
class ReadSnapshot;
class WriteTransaction;

// The rows of `source` (what OpenRecordset takes: a table name or a SELECT
// of the dialect over one table, filtered and ordered as it says), walked
// forward once. Nothing changes under the walk: the snapshot keeps other
// connections' commits out and the database is read-only (or a write that
// holds the lock keeps every other writer out, and its owner leaves the
// walked table alone). So, unlike a record set, the reader keeps its SQLite
// statement active between calls; it must go before its snapshot (or
// write) ends, and no operation scope may begin
// while it is on a row (the reader resets its statement at the end of the
// rows). Closing the database ends the walk: every read then raises 3000.
//
// Every call raises DaoError on failure. Reads without a current row (at
// the end) raise 3021; a field index out of range raises 3265. Values read
// as a record set's GetInteger, GetDouble and GetText read them.
class SnapshotReader {
 public:
  // On the first row of the set, or at its end. Raises 3000 when `snapshot`
  // is not a snapshot of `database`, else what OpenRecordset raises for the
  // source.
  SnapshotReader(const ReadSnapshot& snapshot, Database& database, std::string_view source);
  // The same inside `write`, which holds the write lock of `database`: no
  // other connection can change anything while it lasts. The caller writes
  // no row of the table it walks while the reader lives, and ends the reader
  // before the write ends; it may write other tables meanwhile (a table
  // derived from the one it walks). Raises 3000 when `write` is not an
  // intact write on `database`.
  SnapshotReader(const WriteTransaction& write, Database& database, std::string_view source);
  ~SnapshotReader();
  SnapshotReader(const SnapshotReader&) = delete;
  SnapshotReader& operator=(const SnapshotReader&) = delete;

  bool AtEnd() const;
  // Raises 3021 at the end.
  void MoveNext();
  // Goes to the first row of the whole set that `filter` (a WHERE expression
  // of the dialect) matches; the walk goes on from there in the set's order.
  // When none matches, answers false and stays where it was.
  bool FindFirst(std::string_view filter);

  int FieldCount() const;
  const FieldInfo& Field(int index) const;

  bool IsNull(int index);
  std::int64_t GetInteger(int index);
  double GetDouble(int index);
  // Valid until the next call on this reader.
  std::string_view GetText(int index);

 private:
  std::unique_ptr<SnapshotReaderState> state_;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
