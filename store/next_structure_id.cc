#include "store/next_structure_id.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "tfplatform/dao/dao_error.h"

namespace tfs {

namespace {

// How many rows from the first one the ID rule looks at before it counts.
constexpr int kRowsBeforeCounting = 8;

// Whether the row count cannot exceed `last_id`, told from the first rows
// alone: IDs are distinct integers, so with k rows at 0 or below and g IDs
// of 1..last_id that no row holds, count = k + (last_id - g), which is at
// most last_id when g >= k. The walk meets the rows in ascending ID and
// counts the gaps before each; it gives up (false) after a few rows.
// Leaves `rows` anywhere.
bool CountIsAtMost(CStructureRecordSet& rows, LONG last_id) {
  std::int64_t at_or_below_zero = 0;
  std::int64_t gaps = 0;
  std::int64_t expected = 1;  // the next positive ID without a gap
  rows.MoveFirst();
  for (int seen = 0; seen < kRowsBeforeCounting && !rows.IsEOF(); ++seen, rows.MoveNext()) {
    const std::int64_t id = rows.m_ID;
    if (id <= 0) {
      ++at_or_below_zero;
    } else {
      gaps += id - expected;
      expected = id + 1;
    }
    if (gaps >= at_or_below_zero && last_id >= 1) return true;
  }
  return false;
}

}  // namespace

LONG NextStructureId(CStructureRecordSet& rows, LONG empty_table_id) {
  // The rule is the larger of the row count plus one and the last ID plus
  // one. The count is asked only when the first rows cannot tell that the
  // last ID wins: counting a table made in the open transaction (a batch's
  // new resource) starts its row-count triggers, which every later insert
  // then pays.
  try {
    rows.MoveLast();
  } catch (const tf::dao::DaoError& error) {
    // No last row: the table is empty (and the set stands past its end).
    if (error.Number() != tf::dao::ErrorNumber::kNoCurrentRecord) throw;
    return empty_table_id;
  }
  const LONG last_id = rows.m_ID;
  std::int64_t next = std::int64_t{last_id} + 1;
  if (!CountIsAtMost(rows, last_id)) next = std::max<std::int64_t>(std::int64_t{rows.GetRecordCount()} + 1, next);
  rows.MoveLast();
  rows.MoveNext();
  if (next > std::numeric_limits<LONG>::max()) {
    throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "The Structure table has no ID left above its last row.");
  }
  return static_cast<LONG>(next);
}

}  // namespace tfs
