// Reading rows: the window of rows fetched ahead, its freshness, and the
// keyset queries that every move and find is made of.
#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "platform/dao/invariants.h"
#include "platform/dao/recordset_state.h"

namespace tf::dao {

using rs::Way;

namespace {

// This is the size bound of CompiledFind's cache. When the cache is full it is cleared whole
// rather than one entry at a time, so a loop over ever-new filters keeps memory bounded.
constexpr std::size_t kMostCachedFinds = 64;

// Binds the anchor row's value of one key term with the storage class it was fetched with, so the
// seek compares like with like. A slot of -1 means the term is the rowid. SQLITE_TRANSIENT makes
// SQLite copy the blob bytes.
void BindKeyValue(Statement& statement, int index, const rs::RowBlock& block, int row, const rs::KeyTerm& term) {
  if (term.slot < 0) {
    statement.BindInteger(index, block.Rowid(row));
    return;
  }
  const rs::Cell& cell = block.At(row, term.slot);
  switch (cell.storage) {
    case SQLITE_INTEGER:
      statement.BindInteger(index, cell.integer);
      break;
    case SQLITE_FLOAT:
      statement.BindDouble(index, cell.real);
      break;
    case SQLITE_TEXT:
      statement.BindText(index, block.Text(cell));
      break;
    case SQLITE_BLOB: {
      std::string_view bytes = block.Text(cell);
      int rc =
          sqlite3_bind_blob(statement.get(), index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) ThrowSqliteError(rc, "binding a key value");
      break;
    }
    default:
      statement.BindNull(index);
      break;
  }
}

// Each condition is wrapped in parentheses so an OR inside it cannot bind to a neighbouring AND.
// The first condition starts the WHERE clause.
void AppendCondition(std::string& sql, bool& any, const std::string& condition) {
  if (condition.empty()) return;
  sql += any ? " AND (" : " WHERE (";
  sql += condition;
  sql += ')';
  any = true;
}

}  // namespace

namespace rs {

// Bit i is set when term i's anchor value is NULL. Rowid terms and terms past 63 never set a bit.
// For example, key (name, rowid) with a NULL name gives mask 1.
std::uint64_t NullMask(const Plan& plan, const RowBlock& block, int row) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < plan.key.size() && i < 64; ++i) {
    const int slot = plan.key[i].slot;
    if (slot >= 0 && block.At(row, slot).storage == SQLITE_NULL) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

void BindSeek(Statement& statement, int& next, const SeekCondition& seek, const Plan& plan, const RowBlock& block,
              int row) {
  // Advances next once per "?" in the order seek.params lists them, after the filter's and the
  // find's parameters.
  for (int term : seek.params) BindKeyValue(statement, next++, block, row, plan.key[static_cast<std::size_t>(term)]);
}

}  // namespace rs

// A window stays valid only while both its table's own counter and the epoch equal the values
// stamped when it was read.
rs::Stamp Recordset::State::Now() { return rs::Stamp{*table_counter, tracker->Epoch()}; }

// Copies the current row into anchor before clearing, so the next move can still seek from its
// key.
void Recordset::State::DropWindow() {
  if (current >= 0) {
    anchor.Clear(window.Width());
    anchor.AppendRow(window, current);
  }
  current = -1;
  window.Clear(plan->FetchWidth());
  known_position = -1;
}

// Parameters are bound in the order the conditions were appended: filter, find, seek, then the
// remaining limit. Without from_current there is no seek and only one phase runs.
void Recordset::State::Query(Way way, bool from_current, const rs::Condition* find, int limit) {
  Connection& conn = Live();
  const rs::Plan& p = *plan;
  const rs::RowBlock& key_block = KeyBlock();
  const int key_row = KeyRow();
  const std::uint64_t mask = from_current ? rs::NullMask(p, key_block, key_row) : 0;
  incoming.Reserve(limit);
  int got = 0;
  // For example, take a descending nullable leading term with a non-null anchor and a limit of 8.
  // If phase 0 returns 5 rows, phase 1 asks for the NULL rows with LIMIT 3.
  for (int phase = 0; phase < (from_current ? 2 : 1) && got < limit; ++phase) {
    rs::SeekCondition seek;
    if (from_current) {
      seek = rs::SeekAfter(p.key, way, mask, phase);
      if (seek.never) continue;
    }
    std::string sql = p.select;
    bool any = false;
    AppendCondition(sql, any, p.filter.sql);
    if (find != nullptr) AppendCondition(sql, any, find->sql);
    AppendCondition(sql, any, seek.sql);
    sql += way == Way::kForward ? p.order_forward : p.order_backward;
    sql += " LIMIT ?";

    Statement statement = conn.Prepare(sql);
    int next = 1;
    rs::BindCondition(statement, next, p.filter);
    if (find != nullptr) rs::BindCondition(statement, next, *find);
    rs::BindSeek(statement, next, seek, p, key_block, key_row);
    statement.BindInteger(next, limit - got);
    while (statement.Step()) {
      incoming.AppendFrom(statement.get());
      ++got;
    }
  }
}

void Recordset::State::Land(Way way, int limit, const rs::Stamp& stamp) {
  // LandOne passes a limit of 0, so ran_short is false and neither end of the window is flagged.
  const bool ran_short = incoming.size() < limit;
  // Backward results are reversed so the window is always in forward order, with current at its
  // last row.
  if (way == Way::kBackward) incoming.Reverse();
  std::swap(window, incoming);
  window.at_start = way == Way::kBackward && ran_short;
  window.at_end = way == Way::kForward && ran_short;
  current = way == Way::kForward ? 0 : window.size() - 1;
  window_stamp = stamp;
  bof = false;
  eof = false;
  deleted = false;
}

void Recordset::State::LandOne(const rs::Stamp& stamp) {
  Land(Way::kForward, 0, stamp);
  known_position = -1;
  batch = rs::kFirstBatch;
}

void Recordset::State::RequireCurrent() {
  Connection& conn = Live();
  if (bof || eof) ThrowDaoError(ErrorNumber::kNoCurrentRecord, "No current record.");
  if (deleted) ThrowDaoError(ErrorNumber::kRecordDeleted, "Record is deleted.");
  // A storage failure while the row is read rolls the operation back, which
  // changes the table under the read: the row is then read again.
  constexpr int kReads = 3;
  rs::Stamp stamp = Now();
  // Re-reads the row by rowid until the stamp taken before the read still holds after landing. It
  // gives up after kReads attempts.
  for (int read = 0; current < 0 || stamp != window_stamp; ++read) {
    if (read == kReads) ThrowDaoError(ErrorNumber::kGeneric, "The table kept changing while its row was read.");
    DropWindow();
    // By identity, without the set's filter: a row changed so that it no
    // longer matches stays the current row, as it did in the old engine.
    Statement statement = conn.Prepare(plan->select + " WHERE rowid = ?");
    statement.BindInteger(1, anchor.Rowid(0));
    incoming.Clear(plan->FetchWidth());
    if (statement.Step()) incoming.AppendFrom(statement.get());
    statement.Reset();
    if (incoming.empty()) {
      deleted = true;
      ThrowDaoError(ErrorNumber::kRecordDeleted, "Record is deleted.");
    }
    Land(Way::kForward, 0, stamp);
    stamp = Now();
  }
  TF_INVARIANT(current >= 0 && window_stamp == Now(),
               "a row is served only from a window read since its table changed");
}

void Recordset::State::PassEnd(Way way) {
  current = -1;
  window.Clear(plan->FetchWidth());
  known_position = -1;
  deleted = false;
  if (way == Way::kForward) {
    eof = true;
    // Only a forward pass past the end marks the set complete.
    complete = true;  // every row of the set has been passed
  } else {
    bof = true;
  }
}

void Recordset::State::Step(Way way) {
  const rs::Stamp stamp = Now();
  const bool forward = way == Way::kForward;
  const int step = forward ? 1 : -1;
  // This is the fast path: with the stamp unchanged, a move inside the window or onto a known end
  // needs no query.
  if (stamp == window_stamp && current >= 0) {
    const int next = current + step;
    if (next >= 0 && next < window.size()) {
      current = next;
      if (known_position >= 0) NotePosition(known_position + step);
      return;
    }
    if (forward ? window.at_end : window.at_start) {
      PassEnd(way);
      return;
    }
  }
  // The position is carried over only while the window was fresh. A stale window is dropped first
  // so its current row becomes the anchor.
  const long position = stamp == window_stamp ? known_position : -1;
  if (stamp != window_stamp) DropWindow();
  incoming.Clear(plan->FetchWidth());
  const int limit = batch;
  Query(way, true, nullptr, limit);
  // Batches double on each query, for example kFirstBatch, then twice that, up to kMostBatch.
  batch = std::min(batch * 2, rs::kMostBatch);
  if (incoming.empty()) {
    PassEnd(way);
    return;
  }
  Land(way, limit, stamp);
  if (position >= 0) NotePosition(position + step);
}

bool Recordset::State::GoToEnd(Way way) {
  const rs::Stamp stamp = Now();
  incoming.Clear(plan->FetchWidth());
  // The last row is mostly wanted alone (the highest key before an append);
  // a walk back from it fetches more as it goes.
  batch = way == Way::kForward ? rs::kFirstBatch : 1;
  Query(way, false, nullptr, batch);
  known_position = -1;
  if (incoming.empty()) {
    current = -1;
    window.Clear(plan->FetchWidth());
    bof = true;
    eof = true;
    deleted = false;
    return false;
  }
  const int limit = batch;
  batch = std::min(batch * 2, rs::kMostBatch);
  Land(way, limit, stamp);
  // The first forward query runs without a seek, so its window starts the set: its position is 0.
  // The last rows are likewise known to end it.
  if (way == Way::kForward) {
    window.at_start = true;
    NotePosition(0);
  } else {
    window.at_end = true;
    complete = true;
  }
  return true;
}

const rs::Condition& Recordset::State::CompiledFind(std::string_view filter) {
  auto found = finds.find(std::string(filter));
  if (found != finds.end()) return found->second;
  rs::Condition compiled = rs::CompileFind(*plan, filter);
  if (finds.size() >= kMostCachedFinds) finds.clear();
  return finds.emplace(std::string(filter), std::move(compiled)).first->second;
}

bool Recordset::State::Find(Way way, bool from_current, std::string_view filter) {
  Live();
  const rs::Condition& find = CompiledFind(filter);
  const rs::Stamp stamp = Now();
  // A stale window is dropped so the seek starts from the current row's key kept in anchor.
  if (from_current && stamp != window_stamp) DropWindow();
  incoming.Clear(plan->FetchWidth());
  Query(way, from_current, &find, 1);
  // No match: the position stays where it was (the current row, or BOF/EOF),
  // and the caller is told so; the old engine left it undefined.
  if (incoming.empty()) return false;
  // A match lands as a one-row window, and the batch restarts at kFirstBatch for the moves that
  // follow.
  LandOne(stamp);
  return true;
}

}  // namespace tf::dao
