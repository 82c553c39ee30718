// Counts, absolute positions and bookmarks.
#include <algorithm>
#include <string>

#include "platform/dao/recordset_state.h"

namespace tf::dao {

using rs::Way;

namespace {

// The extra condition is ANDed after the set's own filter. With filter "a > ?" and condition "b <
// ?", the text is "SELECT count(*) FROM t WHERE (a > ?) AND (b < ?)", and the parameters must be
// bound in that same order.
std::string CountSql(const rs::Plan& plan, const std::string& condition) {
  std::string sql = "SELECT count(*) FROM " + plan.quoted_table;
  if (!plan.filter.sql.empty()) sql += " WHERE (" + plan.filter.sql + ")";
  if (!condition.empty()) sql += (plan.filter.sql.empty() ? " WHERE (" : " AND (") + condition + ")";
  return sql;
}

}  // namespace

void Recordset::State::NotePosition(long position) {
  known_position = position;
  // `visited` only grows: noting position 4 raises it to at least 5, and a later position 2 leaves
  // it there.
  visited = std::max(visited, position + 1);
}

long Recordset::State::CountBefore() {
  Connection& conn = Live();
  const rs::RowBlock& block = KeyBlock();
  const int row = KeyRow();
  // The NULL mask of the current key decides which seek conditions apply.
  const std::uint64_t mask = rs::NullMask(*plan, block, row);
  long before = 0;
  // Rows before the key are counted in up to two phases and summed; a phase whose condition can
  // match nothing is skipped without a query.
  for (int phase = 0; phase < 2; ++phase) {
    rs::SeekCondition seek = rs::SeekAfter(plan->key, Way::kBackward, mask, phase);
    if (seek.never) continue;
    Statement statement = conn.Prepare(CountSql(*plan, seek.sql));
    int next = 1;
    // The filter's parameters are bound before the seek's, matching their order in the text from
    // CountSql.
    rs::BindCondition(statement, next, plan->filter);
    rs::BindSeek(statement, next, seek, *plan, block, row);
    if (statement.Step()) before += static_cast<long>(statement.ColumnInteger(0));
  }
  return before;
}

long Recordset::RecordCount() {
  State& s = *state_;
  Connection& conn = s.Live();
  // An unfiltered set counts every row of its table.
  if (!s.plan->filtered) return static_cast<long>(conn.RowCount(*s.plan->table));
  // A filtered set counts as the old engine's did: the rows visited so far,
  // every row once the end was reached.
  if (s.complete) {
    Statement statement = conn.Prepare(CountSql(*s.plan, {}));
    int next = 1;
    rs::BindCondition(statement, next, s.plan->filter);
    return statement.Step() ? static_cast<long>(statement.ColumnInteger(0)) : 0;
  }
  // Standing on a row, computing its position raises `visited` to at least that position plus one
  // before it is returned.
  if (!s.bof && !s.eof && !s.deleted) AbsolutePosition();
  return s.visited;
}

long Recordset::AbsolutePosition() {
  State& s = *state_;
  s.Live();
  if (s.bof || s.eof || s.deleted) return -1;
  s.RequireCurrent();
  // The position is counted only when not yet known, then kept in `known_position`.
  if (s.known_position < 0) s.NotePosition(s.CountBefore());
  return s.known_position;
}

void Recordset::SetAbsolutePosition(long position) {
  State& s = *state_;
  Connection& conn = s.Live();
  s.CancelEdit();
  if (position < 0) ThrowDaoError(rs::kInvalidArgument, "Invalid argument: no row at that position.");
  const rs::Stamp stamp = s.Now();
  std::string sql = s.plan->select;
  if (!s.plan->filter.sql.empty()) sql += " WHERE (" + s.plan->filter.sql + ")";
  // One batch is read forward, starting at the asked position; OFFSET skips the rows before it.
  sql += s.plan->order_forward + " LIMIT ? OFFSET ?";
  Statement statement = conn.Prepare(sql);
  int next = 1;
  rs::BindCondition(statement, next, s.plan->filter);
  const int limit = rs::kFirstBatch;
  statement.BindInteger(next++, limit);
  statement.BindInteger(next, position);
  s.incoming.Clear(s.plan->FetchWidth());
  while (statement.Step()) s.incoming.AppendFrom(statement.get());
  // A position past the last row raises, and `incoming` is left empty.
  if (s.incoming.empty()) ThrowDaoError(rs::kInvalidArgument, "Invalid argument: no row at that position.");
  s.Land(Way::kForward, limit, stamp);
  // An offset of 0 means no row of the set comes before the window.
  s.window.at_start = position == 0;
  s.batch = rs::kFirstBatch;
  // Recording the position spares AbsolutePosition a count query.
  s.NotePosition(position);
}

Bookmark Recordset::GetBookmark() {
  State& s = *state_;
  s.RequireCurrent();
  // A bookmark is the current row's rowid.
  return s.window.Rowid(s.current);
}

void Recordset::SetBookmark(Bookmark bookmark) {
  State& s = *state_;
  Connection& conn = s.Live();
  s.CancelEdit();
  const rs::Stamp stamp = s.Now();
  std::string sql = s.plan->select + " WHERE rowid = ?";
  // A rowid that exists but is excluded by the set's filter is rejected as an invalid bookmark.
  if (!s.plan->filter.sql.empty()) sql += " AND (" + s.plan->filter.sql + ")";
  Statement statement = conn.Prepare(sql);
  // The rowid takes parameter 1, so the filter's parameters start at 2.
  statement.BindInteger(1, bookmark);
  int next = 2;
  rs::BindCondition(statement, next, s.plan->filter);
  s.incoming.Clear(s.plan->FetchWidth());
  if (statement.Step()) s.incoming.AppendFrom(statement.get());
  // Only one row is wanted, so the statement is reset after a single step.
  statement.Reset();
  if (s.incoming.empty()) ThrowDaoError(rs::kInvalidBookmark, "Not a valid bookmark.");
  s.LandOne(stamp);
}

Bookmark Recordset::LastModified() const {
  if (!state_->has_last_modified) {
    ThrowDaoError(ErrorNumber::kNoCurrentRecord, "No current record: no row was added or changed through this set.");
  }
  return state_->last_modified;
}

}  // namespace tf::dao
