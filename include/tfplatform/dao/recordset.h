// A record set: the rows of one table, filtered and ordered as its SQL says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tfplatform/dao/schema.h"
#include "tfplatform/dao/value.h"

namespace tf::dao {

// Identifies a row for SetBookmark; valid while the row exists.
using Bookmark = std::int64_t;

// Every call raises DaoError on failure. A record set sees the database as it
// stands now, its own writes at once; no SQLite statement stays active
// between calls.
class Recordset {
 public:
  ~Recordset();
  bool IsOpen() const;
  void Close();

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
  void SetAbsolutePosition(long position);
  Bookmark GetBookmark();
  void SetBookmark(Bookmark bookmark);
  // The row last added or changed through this record set.
  Bookmark LastModified() const;

  // Each answers whether a row matched; when none did, the current row stays.
  bool FindFirst(std::string_view filter);
  bool FindNext(std::string_view filter);
  bool FindPrevious(std::string_view filter);
  bool FindLast(std::string_view filter);

  // Editing: AddNew or Edit, set values, then Update (or CancelUpdate).
  // Only the columns set (or marked dirty) are written.
  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  bool CanAppend() const;
  void Requery();

  int FieldCount() const;
  const FieldInfo& Field(int index) const;
  // Column index by name, without regard to case; -1 when there is none.
  int FieldIndex(std::string_view name) const;
  Value GetValue(int index);
  Value GetValue(std::string_view name);
  void SetValue(int index, const Value& value);
  void SetValue(std::string_view name, const Value& value);
  void SetFieldNull(int index, bool null = true);
  void SetFieldDirty(int index, bool dirty = true);

  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  struct State;

 private:
  explicit Recordset(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  friend class Database;
};

}  // namespace tf::dao
