// The record classes' common part: a typed row buffer bound to a record set
// of the engine access layer.
//
// Exchange rules (every record class follows them):
// - Reading. Whenever the record set comes to stand on a row (Open, a move, a
//   find, a bookmark, Requery, Edit, and Update or CancelUpdate, which return
//   to the current row), the row's columns are copied into the members, and
//   each column's null state is noted. A null column reads as the empty
//   text, zero or the date zero. Where there is no current row (end or
//   beginning of the set, after Delete) the members hold those same values
//   and every column counts as null.
// - Edit re-reads the current row first, so an edit always starts from the
//   row as it stands now (another path may have changed it); set the members
//   after Edit, not before. AddNew empties the members (all null).
// - Update writes a column when its member differs from the value it held
//   right after Edit or AddNew (so a member never touched, or assigned the
//   value it already held, is not written), or when the column was marked
//   with SetFieldDirty or SetFieldNull. A marked column whose member did not
//   change is written as null when it is marked null, else with the member's
//   value. An empty text is always written as null. Columns not written keep
//   their stored value (on AddNew: stay null).
// - SetFieldNull(member) empties the member and marks it null and dirty;
//   SetFieldNull(member, false) clears only the null mark. A member assigned
//   after SetFieldNull is written with its new value.
// - Every operation raises tf::dao::DaoError as the layer does (std::bad_alloc
//   when memory runs out); the interface operation that started the work
//   catches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "store/column_binding.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/recordset.h"
#include "tfplatform/dao/value.h"

namespace tfs::store {

class RecordSetCore {
 public:
  virtual ~RecordSetCore();
  RecordSetCore(const RecordSetCore&) = delete;
  RecordSetCore& operator=(const RecordSetCore&) = delete;

  tf::dao::Database* GetDatabase() const { return database_; }

  // Opens over SQL text (a SELECT of all columns of the class's table, with
  // an optional WHERE and ORDER BY) or a bracketed table name, as an
  // updatable keyed record set, forward-only when asked; an empty source
  // means the class's default source. An open record set is closed first.
  // A bound column missing from the source raises 3265.
  void Open(std::string_view source = {}, bool forward_only = false);
  bool IsOpen() const;
  void Close();
  // The layer's record set, for what the record class does not pass through.
  // Raises when the record set is not open.
  tf::dao::Recordset& Recordset() const;

  void MoveFirst();
  void MoveNext();
  void MovePrev();
  void MoveLast();
  bool IsBOF() const;
  bool IsEOF() const;
  long GetRecordCount();
  long GetAbsolutePosition();
  void SetAbsolutePosition(long position);
  tf::dao::Bookmark GetBookmark();
  void SetBookmark(tf::dao::Bookmark bookmark);
  tf::dao::Bookmark GetLastModifiedBookmark() const;

  // Each answers whether a row matched; when none did, the current row and
  // the members stay as they were.
  bool FindFirst(std::string_view filter);
  bool FindNext(std::string_view filter);
  bool FindPrev(std::string_view filter);
  bool FindLast(std::string_view filter);

  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  bool CanAppend() const;
  void Requery();
  // Reads the current row into the members again, from the database as it
  // stands now (one lookup by the row's identity). False (the members
  // emptied) when there is no current row or it was deleted, through this
  // record set or by any other path, another connection's delete included.
  bool ReadCurrentRowAgain();

  // Marks (or unmarks) every bound column.
  void SetAllFieldsNull(bool null = true);
  void SetAllFieldsDirty(bool dirty = true);

 protected:
  RecordSetCore(tf::dao::Database* database, std::size_t column_count, std::string_view default_source);

  // By position in the binding table.
  void SetColumnNull(std::size_t column, bool null);
  void SetColumnDirty(std::size_t column, bool dirty);
  bool IsColumnNull(std::size_t column) const { return null_[column] != 0; }
  bool IsColumnDirty(std::size_t column) const { return dirty_[column] != 0; }

  // What the typed part provides.
  virtual std::string_view ColumnName(std::size_t column) const = 0;
  virtual void LoadMember(std::size_t column, const tf::dao::Value& value) = 0;
  virtual tf::dao::Value MemberValue(std::size_t column) const = 0;
  // Whether the member differs from the snapshot taken at Edit or AddNew.
  virtual bool MemberChanged(std::size_t column) const = 0;
  // The member and its snapshot to the fresh value.
  virtual void ResetColumn(std::size_t column) = 0;
  virtual void ResetMembers() = 0;
  virtual void TakeSnapshot() = 0;

 private:
  enum class EditMode { kNone, kEdit, kAddNew };

  bool Located(bool found);
  // The members from the current row, or emptied when there is none.
  void ReadCurrentRow();
  // The same, and false with the members emptied when the row is gone.
  bool ReadCurrentRowIfAny();
  void EmptyMembers();

  tf::dao::Database* database_;
  std::string default_source_;
  std::unique_ptr<tf::dao::Recordset> recordset_;
  std::vector<int> field_indexes_;          // the layer's index of each bound column
  std::vector<tf::dao::Value> row_values_;  // the current row as last read
  std::vector<std::uint8_t> null_;
  std::vector<std::uint8_t> dirty_;
  EditMode edit_mode_ = EditMode::kNone;
};

// A record class over the row type Row: derives from Row, so the members are
// the record class's own.
template <class Row>
class CRecordSet : public Row, public RecordSetCore {
 public:
  using RowType = Row;
  using Binding = ColumnBinding<Row>;

  template <class T>
  void SetFieldNull(T Row::*member, bool null = true) {
    SetColumnNull(ColumnOf(member), null);
  }
  template <class T>
  void SetFieldDirty(T Row::*member, bool dirty = true) {
    SetColumnDirty(ColumnOf(member), dirty);
  }
  // Whether the column read null (for a date: the date's validity flag,
  // inverted), or was marked null since.
  template <class T>
  bool IsFieldNull(T Row::*member) const {
    return IsColumnNull(ColumnOf(member));
  }
  template <class T>
  bool IsFieldDirty(T Row::*member) const {
    return IsColumnDirty(ColumnOf(member));
  }

  std::span<const Binding> Bindings() const { return bindings_; }

 protected:
  CRecordSet(tf::dao::Database* database, std::span<const Binding> bindings, std::string_view default_source = {})
      : RecordSetCore(database, bindings.size(), default_source), bindings_(bindings) {}

 private:
  template <class T>
  std::size_t ColumnOf(T Row::*member) const {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
      const auto* bound = std::get_if<T Row::*>(&bindings_[i].member);
      if (bound != nullptr && *bound == member) return i;
    }
    throw tf::dao::DaoError(tf::dao::ErrorNumber::kItemNotFound, "Item not found in this collection.");
  }

  std::string_view ColumnName(std::size_t column) const override { return bindings_[column].column; }

  void LoadMember(std::size_t column, const tf::dao::Value& value) override {
    std::visit(
        [&](auto member) {
          auto& target = this->*member;
          using T = std::remove_reference_t<decltype(target)>;
          if constexpr (std::is_same_v<T, std::string>) {
            target = value.AsText();
          } else if constexpr (std::is_same_v<T, double>) {
            target = value.AsDouble();
          } else {
            target = static_cast<T>(value.AsInteger());
          }
        },
        bindings_[column].member);
  }

  tf::dao::Value MemberValue(std::size_t column) const override {
    const Binding& binding = bindings_[column];
    return std::visit(
        [&](auto member) -> tf::dao::Value {
          const auto& source = this->*member;
          using T = std::remove_cvref_t<decltype(source)>;
          if constexpr (std::is_same_v<T, std::string>) {
            return source.empty() ? tf::dao::Value() : tf::dao::Value::Text(source);
          } else if constexpr (std::is_same_v<T, double>) {
            return binding.is_date ? tf::dao::Value::Date(source) : tf::dao::Value::Double(source);
          } else {
            return tf::dao::Value::Integer(source);
          }
        },
        binding.member);
  }

  bool MemberChanged(std::size_t column) const override {
    return std::visit([&](auto member) { return this->*member != snapshot_.*member; }, bindings_[column].member);
  }

  void ResetColumn(std::size_t column) override {
    std::visit(
        [&](auto member) {
          this->*member = {};
          snapshot_.*member = {};
        },
        bindings_[column].member);
  }

  void ResetMembers() override { static_cast<Row&>(*this) = Row{}; }
  void TakeSnapshot() override { snapshot_ = static_cast<const Row&>(*this); }

  std::span<const Binding> bindings_;
  Row snapshot_;
};

}  // namespace tfs::store
