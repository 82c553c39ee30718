/*
 * Wraps one engine record set and mirrors its current row into typed row members, keeping for each
 * bound column the engine field index, a null flag and a dirty flag. Every open, move, successful
 * find and requery reads the current row into the members, or empties them at either end. AddNew
 * and Edit take a snapshot of the members; Update writes back only the columns whose member
 * changed or that were marked dirty, then reads the current row again. Open must succeed before
 * any other call, since Recordset() raises while no set is open.
 */
#include "store/record_set.h"

#include <algorithm>
#include <utility>

#include "tfplatform/dao/schema.h"

namespace tfs::store {

namespace {

using tf::dao::DaoError;
using tf::dao::ErrorNumber;

// SetBookmark's error for a row that is no more.
constexpr auto kNotAValidBookmark = static_cast<ErrorNumber>(3159);

}  // namespace

// Until a row is read every column counts as null and none as dirty; field indexes stay -1 until
// Open resolves them.
RecordSetCore::RecordSetCore(tf::dao::Database* database, std::size_t column_count, std::string_view default_source)
    : database_(database),
      default_source_(default_source),
      field_indexes_(column_count, -1),
      null_(column_count, 1),
      dirty_(column_count, 0) {}

RecordSetCore::~RecordSetCore() = default;

void RecordSetCore::Open(std::string_view source, bool forward_only) {
  Close();
  if (source.empty()) source = default_source_;
  if (database_ == nullptr) throw DaoError(ErrorNumber::kGeneric, "The record set has no database.");
  if (source.empty()) throw DaoError(ErrorNumber::kGeneric, "The record set has no source.");
  std::unique_ptr<tf::dao::Recordset> opened =
      database_->OpenRecordset(source, tf::dao::dbOpenDynaset, forward_only ? tf::dao::dbForwardOnly : 0);
  // Indexes are resolved into a local vector and installed only when every bound column was found,
  // so a missing column leaves the set closed and the old indexes untouched.
  std::vector<int> indexes(field_indexes_.size());
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    indexes[i] = opened->FieldIndex(ColumnName(i));
    if (indexes[i] < 0) {
      throw DaoError(ErrorNumber::kItemNotFound, "Item not found in this collection: " + std::string(ColumnName(i)));
    }
  }
  field_indexes_ = std::move(indexes);
  recordset_ = std::move(opened);
  edit_mode_ = EditMode::kNone;
  ReadCurrentRow();
}

bool RecordSetCore::IsOpen() const { return recordset_ != nullptr && recordset_->IsOpen(); }

void RecordSetCore::Close() {
  edit_mode_ = EditMode::kNone;
  if (recordset_ == nullptr) return;
  // The pointer is cleared before the engine close, so the set counts as closed even if that close
  // raises.
  std::unique_ptr<tf::dao::Recordset> closing = std::move(recordset_);
  closing->Close();
}

tf::dao::Recordset& RecordSetCore::Recordset() const {
  if (recordset_ == nullptr)
    throw DaoError(ErrorNumber::kGeneric, "Operation is not allowed when the object is closed.");
  return *recordset_;
}

void RecordSetCore::MoveFirst() {
  Recordset().MoveFirst();
  ReadCurrentRow();
}

void RecordSetCore::MoveNext() {
  Recordset().MoveNext();
  ReadCurrentRow();
}

void RecordSetCore::MovePrev() {
  Recordset().MovePrevious();
  ReadCurrentRow();
}

void RecordSetCore::MoveLast() {
  Recordset().MoveLast();
  ReadCurrentRow();
}

bool RecordSetCore::IsBOF() const { return Recordset().IsBOF(); }

bool RecordSetCore::IsEOF() const { return Recordset().IsEOF(); }

long RecordSetCore::GetRecordCount() { return Recordset().RecordCount(); }

long RecordSetCore::GetAbsolutePosition() { return Recordset().AbsolutePosition(); }

void RecordSetCore::SetAbsolutePosition(long position) {
  Recordset().SetAbsolutePosition(position);
  ReadCurrentRow();
}

tf::dao::Bookmark RecordSetCore::GetBookmark() { return Recordset().GetBookmark(); }

void RecordSetCore::SetBookmark(tf::dao::Bookmark bookmark) {
  Recordset().SetBookmark(bookmark);
  ReadCurrentRow();
}

tf::dao::Bookmark RecordSetCore::GetLastModifiedBookmark() const { return Recordset().LastModified(); }

// On a miss the members keep the values of the row read before.
bool RecordSetCore::FindFirst(std::string_view filter) { return Located(Recordset().FindFirst(filter)); }

bool RecordSetCore::FindNext(std::string_view filter) { return Located(Recordset().FindNext(filter)); }

bool RecordSetCore::FindPrev(std::string_view filter) { return Located(Recordset().FindPrevious(filter)); }

bool RecordSetCore::FindLast(std::string_view filter) { return Located(Recordset().FindLast(filter)); }

bool RecordSetCore::Located(bool found) {
  if (found) ReadCurrentRow();
  return found;
}

void RecordSetCore::AddNew() {
  Recordset().AddNew();
  // Emptying the members before the snapshot makes the snapshot all empty and null, so Update
  // writes only what the caller set or marked dirty.
  EmptyMembers();
  TakeSnapshot();
  edit_mode_ = EditMode::kAddNew;
}

void RecordSetCore::Edit() {
  // Read first: a row deleted by another path raises 3167 before the layer
  // enters its edit.
  ReadCurrentRow();
  Recordset().Edit();
  TakeSnapshot();
  edit_mode_ = EditMode::kEdit;
}

void RecordSetCore::Update() {
  tf::dao::Recordset& recordset = Recordset();
  if (edit_mode_ == EditMode::kNone) {
    throw DaoError(ErrorNumber::kGeneric, "Update or CancelUpdate without AddNew or Edit.");
  }
  // A column goes out when its member differs from the snapshot or it was marked dirty; an
  // unchanged dirty column marked null writes null, and any other writes the member. After
  // SetAllFieldsNull(false) and SetAllFieldsDirty() every column is written, zeros included.
  for (std::size_t i = 0; i < field_indexes_.size(); ++i) {
    const bool changed = MemberChanged(i);
    if (!changed && !dirty_[i]) continue;
    recordset.SetValue(field_indexes_[i], !changed && null_[i] ? tf::dao::Value() : MemberValue(i));
  }
  // A failed Update leaves the edit pending, members as they are, so the
  // caller may correct them or cancel.
  recordset.Update();
  edit_mode_ = EditMode::kNone;
  // After AddNew the row current before is current again, and it may be
  // gone by now: the write stands, there is just no current row to show.
  ReadCurrentRowIfAny();
}

void RecordSetCore::CancelUpdate() {
  tf::dao::Recordset& recordset = Recordset();
  recordset.CancelUpdate();
  edit_mode_ = EditMode::kNone;
  ReadCurrentRowIfAny();
}

void RecordSetCore::Delete() {
  Recordset().Delete();
  // The deleted row stays current with no values, so the members are emptied rather than read.
  edit_mode_ = EditMode::kNone;
  EmptyMembers();
}

bool RecordSetCore::CanAppend() const { return Recordset().CanAppend(); }

void RecordSetCore::Requery() {
  Recordset().Requery();
  edit_mode_ = EditMode::kNone;
  ReadCurrentRow();
}

bool RecordSetCore::ReadCurrentRowAgain() {
  tf::dao::Recordset& recordset = Recordset();
  if (recordset.IsEOF() || recordset.IsBOF()) {
    EmptyMembers();
    return false;
  }
  try {
    // Going to the row by its bookmark reads it from the database now: the
    // rows a record set fetched ahead may be served for a moment after
    // another connection changed them.
    recordset.SetBookmark(recordset.GetBookmark());
    ReadCurrentRow();
    return true;
  } catch (const DaoError& error) {
    if (error.Number() != ErrorNumber::kRecordDeleted && error.Number() != kNotAValidBookmark) throw;
    EmptyMembers();
    return false;
  }
}

bool RecordSetCore::ReadCurrentRowIfAny() {
  try {
    ReadCurrentRow();
    return true;
  } catch (const DaoError& error) {
    // Only a deleted current row is absorbed; any other engine error goes on to the caller.
    if (error.Number() != ErrorNumber::kRecordDeleted) throw;
    EmptyMembers();
    return false;
  }
}

void RecordSetCore::SetAllFieldsNull(bool null) {
  // Goes through SetColumnNull so that nulling also resets each member and marks it dirty.
  for (std::size_t i = 0; i < null_.size(); ++i) SetColumnNull(i, null);
}

void RecordSetCore::SetAllFieldsDirty(bool dirty) { std::fill(dirty_.begin(), dirty_.end(), dirty ? 1 : 0); }

void RecordSetCore::SetColumnNull(std::size_t column, bool null) {
  // Nulling resets the member and marks the column dirty so that Update writes the null; clearing
  // the flag leaves the member and the dirty mark as they are.
  if (null) {
    ResetColumn(column);
    dirty_[column] = 1;
  }
  null_[column] = null ? 1 : 0;
}

void RecordSetCore::SetColumnDirty(std::size_t column, bool dirty) { dirty_[column] = dirty ? 1 : 0; }

void RecordSetCore::ReadCurrentRow() {
  tf::dao::Recordset& recordset = Recordset();
  if (recordset.IsEOF() || recordset.IsBOF()) {
    EmptyMembers();
    return;
  }
  // All bound columns come in one call, in binding order, before the members are loaded; the read
  // then clears every dirty mark.
  recordset.GetValues(field_indexes_, row_values_);
  for (std::size_t i = 0; i < field_indexes_.size(); ++i) {
    LoadMember(i, row_values_[i]);
    null_[i] = row_values_[i].IsNull() ? 1 : 0;
  }
  std::fill(dirty_.begin(), dirty_.end(), 0);
}

void RecordSetCore::EmptyMembers() {
  ResetMembers();
  // Empty members count as null and clean, as on a fresh row.
  std::fill(null_.begin(), null_.end(), 1);
  std::fill(dirty_.begin(), dirty_.end(), 0);
}

}  // namespace tfs::store
