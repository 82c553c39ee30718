// The inside of a Recordset, shared by its parts: opening and closing
// (recordset_open.cc), fetching rows (recordset_fetch.cc), moves and finds
// (recordset_navigation.cc), counts, positions and bookmarks
// (recordset_position.cc), values (recordset_values.cc) and editing
// (recordset_edit.cc).
//
// Position. `bof` and `eof` as the old engine had them; with neither set the
// set stands on a row: row `current` of `window` when `current` >= 0, else the
// row copied into `anchor` (the window was dropped because the table
// changed). The current row's order key is what the next move or find
// starts from, even when the row itself is gone (`deleted`).
//
// Freshness. The window was read when the table's change counter and the
// connection's epoch (recordset_changes.h) stood at `windowStamp`; when either
// moved, the window is dropped and the current row is read anew before it is
// served, so nothing gone is ever served from memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/recordset_changes.h"
#include "platform/dao/recordset_plan.h"
#include "platform/dao/recordset_rows.h"
#include "tfplatform/dao/recordset.h"

namespace tf::dao {

namespace rs {

// Engine errors of the record set that dao_error.h does not name.
inline constexpr ErrorNumber kInvalidArgument = static_cast<ErrorNumber>(3001);
inline constexpr ErrorNumber kUpdateWithoutEdit = static_cast<ErrorNumber>(3020);
inline constexpr ErrorNumber kInvalidBookmark = static_cast<ErrorNumber>(3159);
inline constexpr ErrorNumber kNotSupported = static_cast<ErrorNumber>(3251);
inline constexpr ErrorNumber kNumericOverflow = static_cast<ErrorNumber>(3349);
inline constexpr ErrorNumber kConversionError = static_cast<ErrorNumber>(3421);

// Rows fetched ahead: the first fetch after landing somewhere is small (a
// lookup reads one row), each further fetch in a walk doubles up to the most.
inline constexpr int kFirstBatch = 8;
inline constexpr int kMostBatch = 256;

struct Stamp {
  std::uint64_t table = 0;
  std::uint64_t epoch = 0;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

// Bit i set when the anchor's value of key term i is NULL.
std::uint64_t NullMask(const Plan& plan, const RowBlock& block, int row);
// Binds the anchor values a seek condition asks for, from `next` on.
void BindSeek(Statement& statement, int& next, const SeekCondition& seek, const Plan& plan, const RowBlock& block,
              int row);

}  // namespace rs

struct RecordsetState final : ConnectionDependent {
  ~RecordsetState();

  // --- open (recordset_open.cc) ---
  std::shared_ptr<Connection> connection;  // null once closed
  std::shared_ptr<rs::ChangeTracker> tracker;
  std::shared_ptr<const rs::Plan> plan;
  const std::uint64_t* table_counter = nullptr;
  bool forward_only = false;

  void OnConnectionClosing() noexcept override;
  // Drops everything; the set reports itself closed.
  void Release() noexcept;
  // The connection; raises 3000 when the set (or its database) is closed.
  // Inline: every read of a value passes here.
  Connection& Live() const {
    if (connection == nullptr || !connection->IsOpen()) ThrowClosed();
    return *connection;
  }
  [[noreturn]] static void ThrowClosed();
  void RefuseForwardOnly(const char* operation) const;

  // --- position and rows (recordset_fetch.cc) ---
  bool bof = true;
  bool eof = true;
  bool deleted = false;
  rs::RowBlock window;
  int current = -1;
  rs::RowBlock anchor;
  rs::RowBlock incoming;  // the block a fetch fills before it becomes the window
  rs::Stamp window_stamp;
  int batch = rs::kFirstBatch;

  // Where the table and the epoch stand now; the window is fresh while this
  // equals `windowStamp`.
  rs::Stamp Now();
  // Forgets the window, keeping the current row's copy in `anchor`.
  void DropWindow();
  // Where the current row's values (or at least its key) are.
  const rs::RowBlock& KeyBlock() const { return current >= 0 ? window : anchor; }
  int KeyRow() const { return current >= 0 ? current : 0; }
  // Appends to `incoming` at most `limit` rows of the set in `way` order:
  // after the current row's key when `fromCurrent`, else from the start of
  // that way; with `find`, only rows that also match it.
  void Query(rs::Way way, bool from_current, const rs::Condition* find, int limit);
  // Makes `incoming` (fetched in `way` order, `limit` asked) the window and
  // stands on its first row in that way.
  void Land(rs::Way way, int limit, const rs::Stamp& stamp);
  // Stands on the only row of `incoming`, found by a find or a bookmark.
  void LandOne(const rs::Stamp& stamp);
  // The current row, read anew when the window is stale. Raises 3021 with
  // no current row, 3167 when it is gone.
  void RequireCurrent();
  // Moves one row (the public MoveNext and MovePrevious once off the ends).
  void Step(rs::Way way);
  // Goes past the last row (forward) or before the first (backward).
  void PassEnd(rs::Way way);
  // The first row in `way` order (MoveFirst, MoveLast, Requery); false when
  // the set is empty (then BOF and EOF).
  bool GoToEnd(rs::Way way);
  // A find from the start or from the current row; false leaves the
  // position as it was.
  bool Find(rs::Way way, bool from_current, std::string_view filter);
  const rs::Condition& CompiledFind(std::string_view filter);
  std::unordered_map<std::string, rs::Condition> finds;

  // --- counts and positions (recordset_position.cc) ---
  long known_position = -1;  // the current row's position from 0, -1 unknown
  long visited = 0;          // filtered sets: rows known visited
  bool complete = false;     // filtered sets: every row visited (MoveLast, EOF)
  void NotePosition(long position);
  // Rows of the set before the current row's key.
  long CountBefore();

  // --- editing (recordset_edit.cc, recordset_values.cc) ---
  int edit_mode = 0;  // 0 none, 1 AddNew, 2 Edit
  std::vector<Value> buffer;
  std::vector<std::uint8_t> dirty;
  std::int64_t edit_rowid = 0;
  bool has_last_modified = false;
  Bookmark last_modified = 0;
  std::string scratch;  // texts converted from numbers, for GetText
  // INSERT and UPDATE texts by the set of columns written (bit 63: INSERT).
  std::unordered_map<std::uint64_t, std::string> write_sql;
  std::string scratch_sql;   // for sets of 64 fields or more
  std::vector<int> written;  // Update's columns to write, kept for its capacity
  void CancelEdit() noexcept { edit_mode = 0; }
  int CheckedField(int index) const;
};

}  // namespace tf::dao
