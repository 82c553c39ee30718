// A record set: the rows of one table, filtered and ordered as its SQL says.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tfplatform/dao/schema.h"
#include "tfplatform/dao/value.h"
#include "tfplatform/exports.h"

// Internal to libtfplatform.so: declared before the exported part.
namespace tf::dao {
struct RecordsetState;
}  // namespace tf::dao

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

// Identifies a row (its rowid) for SetBookmark; valid while the row exists.
using Bookmark = std::int64_t;

// Every call raises DaoError on failure (std::bad_alloc when memory runs
// out). A record set sees the database as it stands now, its own writes at
// once; no SQLite statement stays active between calls.
//
// Position: on a row, before the first (BOF) or after the last (EOF); both
// BOF and EOF when the set was empty at the last open, requery or failed
// MoveFirst/MoveLast. Reading, editing or deleting with no current row raises
// 3021; reading a current row that was deleted (through this set or by any
// other path) raises 3167, and the next move leaves it for its neighbour.
class Recordset {
 public:
  ~Recordset();
  bool IsOpen() const;
  void Close();

  // MoveFirst and MoveLast raise 3021 when the set has no rows; MoveNext at
  // EOF and MovePrevious at BOF raise 3021. A forward-only set refuses
  // MovePrevious and FindPrevious.
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  bool IsBOF() const;
  bool IsEOF() const;

  // Unfiltered record sets answer the table's row count; filtered ones count
  // the rows visited so far, all of them after MoveLast, as the old engine did.
  long RecordCount();
  // From 0; -1 when there is no current row.
  long AbsolutePosition();
  // Raises 3001 for a position outside 0 .. count - 1.
  void SetAbsolutePosition(long position);
  // 3021 without a current row.
  Bookmark GetBookmark();
  // 3159 when no row of the set has that bookmark.
  void SetBookmark(Bookmark bookmark);
  // The row last added or changed through this record set; 3021 when none.
  Bookmark LastModified() const;

  // Each answers whether a row matched; when none did, the current row stays
  // where it was. FindNext from BOF and FindPrevious from EOF search the
  // whole set. The filter is a WHERE expression of the engine's dialect.
  bool FindFirst(std::string_view filter);
  bool FindNext(std::string_view filter);
  bool FindPrevious(std::string_view filter);
  bool FindLast(std::string_view filter);

  // Editing: AddNew or Edit, set values, then Update (or CancelUpdate).
  // Only the columns set (or marked dirty) are written. After AddNew and
  // Update the current row is the one that was current before; after Edit
  // and Update it is the edited row, at its new place in the order. Writes
  // belong to the database's current OperationScope.
  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  // 0 (none), 1 (AddNew), 2 (Edit).
  int EditMode() const;
  // False for a read-only database or a forward-only set.
  bool CanAppend() const;
  // Reads the set anew and goes to its first row.
  void Requery();

  int FieldCount() const;
  // 3265 for an index out of range.
  const FieldInfo& Field(int index) const;
  // Column index by name, without regard to case; a name in square brackets
  // ("[Symbol Name]") is taken without them. -1 when there is none.
  int FieldIndex(std::string_view name) const;

  // Values of the current row, or of the edit buffer between AddNew/Edit and
  // Update. Unknown names raise 3265.
  Value GetValue(int index);
  Value GetValue(std::string_view name);
  // GetValue of each of `indexes`, in that order, into `out` (resized to
  // fit), with the row's freshness checked once instead of per field.
  void GetValues(std::span<const int> indexes, std::vector<Value>& out);
  // Allocation-free reads of the same values. A null reads as 0 or the empty
  // text; numbers convert between each other; a text read as a number (or a
  // number as a text) raises 3464. GetText's view stays valid until the next
  // call on this record set.
  bool IsNull(int index);
  std::int64_t GetInteger(int index);
  double GetDouble(int index);
  std::string_view GetText(int index);

  // Only between AddNew/Edit and Update (else 3020). The value is checked
  // against the column's type now: a text longer than a text column's size
  // raises 3163, an integer outside a byte, short or long column's range
  // raises 3349, a value that does not convert raises 3421.
  // By value: a text handed over as a temporary is stored without a copy.
  void SetValue(int index, Value value);
  void SetValue(std::string_view name, Value value);
  // Null: the column is set to null and will be written. Not null: nothing
  // changes (a column gets a value through SetValue).
  void SetFieldNull(int index, bool null = true);
  // Dirty: the column is written with the buffer's value even if never set
  // (on Edit the value read at Edit, on AddNew null). Not dirty: the column
  // is not written, even if set.
  void SetFieldDirty(int index, bool dirty = true);

  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  using State = RecordsetState;

 private:
  explicit Recordset(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  friend class Database;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
