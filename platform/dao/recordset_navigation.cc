// Moves, finds and Requery.
#include "platform/dao/recordset_state.h"

namespace tf::dao {

using rs::Way;

namespace {

// Raises the no-current-record error; every move that finds nothing to stand on ends here.
[[noreturn]] void NoCurrentRecord() { ThrowDaoError(ErrorNumber::kNoCurrentRecord, "No current record."); }

}  // namespace

void Recordset::MoveFirst() {
  state_->Live();
  // Moving abandons any pending AddNew or Edit without writing it.
  state_->CancelEdit();
  if (!state_->GoToEnd(Way::kForward)) NoCurrentRecord();
}

void Recordset::MoveLast() {
  state_->Live();
  state_->CancelEdit();
  if (!state_->GoToEnd(Way::kBackward)) NoCurrentRecord();
}

void Recordset::MoveNext() {
  State& s = *state_;
  s.Live();
  s.CancelEdit();
  // At EOF there is no next row, so the move raises rather than staying put.
  if (s.eof) NoCurrentRecord();
  if (s.bof) {
    // Before the first row: the first row, if the set has one now.
    if (!s.GoToEnd(Way::kForward)) {
      // The set is empty: it is left at EOF only, so a later MovePrevious tries the end again
      // instead of raising.
      s.bof = false;
      s.eof = true;
    }
    return;
  }
  s.Step(Way::kForward);
}

void Recordset::MovePrevious() {
  State& s = *state_;
  s.Live();
  s.RefuseForwardOnly("MovePrevious");
  s.CancelEdit();
  if (s.bof) NoCurrentRecord();
  if (s.eof) {
    if (!s.GoToEnd(Way::kBackward)) {
      // Mirrors MoveNext: an empty set is left at BOF only.
      s.bof = true;
      s.eof = false;
    }
    return;
  }
  s.Step(Way::kBackward);
}

bool Recordset::IsBOF() const { return state_->bof; }

bool Recordset::IsEOF() const { return state_->eof; }

bool Recordset::FindFirst(std::string_view filter) {
  state_->Live();
  state_->CancelEdit();
  return state_->Find(Way::kForward, false, filter);
}

bool Recordset::FindLast(std::string_view filter) {
  state_->Live();
  state_->CancelEdit();
  return state_->Find(Way::kBackward, false, filter);
}

bool Recordset::FindNext(std::string_view filter) {
  State& s = *state_;
  s.Live();
  s.CancelEdit();
  // With both flags set (empty, or before any row), the find goes on and searches from the start,
  // because from_current is then false.
  if (s.eof && !s.bof) return false;  // nothing comes after the end
  return s.Find(Way::kForward, !s.bof, filter);
}

bool Recordset::FindPrevious(std::string_view filter) {
  State& s = *state_;
  s.Live();
  s.RefuseForwardOnly("FindPrevious");
  s.CancelEdit();
  if (s.bof && !s.eof) return false;  // nothing comes before the start
  return s.Find(Way::kBackward, !s.eof, filter);
}

void Recordset::Requery() {
  State& s = *state_;
  s.Live();
  s.CancelEdit();
  // Clearing these makes a filtered RecordCount count visits afresh; an empty set leaves both BOF
  // and EOF.
  s.visited = 0;
  s.complete = false;
  s.GoToEnd(Way::kForward);
}

}  // namespace tf::dao
