#include "store/find_structure_path.h"

#include <cstdint>
#include <string>

#include "store/sql_text.h"
#include "tfplatform/dao/dao_error.h"

namespace tfs {

namespace {

// The ID that bounds the subtree of the current row: the ID of the next row
// matching `boundFilter` (a row at the same level or above), else one past
// the last row's ID. The record set then stands on the bounding row, or on
// the last row.
std::int64_t SubtreeEnd(CStructureRecordSet& structure, const std::string& bound_filter) {
  if (structure.FindNext(bound_filter)) return structure.m_ID;
  // IDs may have gaps (deleting a member leaves one), so the row count plus
  // one could fall inside the last tree; one past the highest ID never does,
  // and equals the row count plus one when the IDs run from 1 without gaps.
  structure.MoveLast();
  return static_cast<std::int64_t>(structure.m_ID) + 1;
}

std::string LevelAndNameFilter(std::size_t level, const std::string& name) {
  return "[Level] = " + std::to_string(level) + " AND [Symbol Name] = '" + QuoteSqlText(name) + "'";
}

}  // namespace

bool FindStructurePathOrRaise(CStructureRecordSet& structure, std::span<const std::string> path) {
  if (path.size() < 2) return false;
  if (!structure.FindFirst(LevelAndNameFilter(1, path[1]))) return false;
  std::int64_t start = structure.m_ID;
  tf::dao::Bookmark start_row = structure.GetBookmark();
  std::int64_t end = SubtreeEnd(structure, "[Level] = 1");
  structure.SetBookmark(start_row);
  for (std::size_t level = 2; level < path.size(); ++level) {
    // The next match in ID order; inside the subtree only when it comes
    // before the subtree's bound.
    if (!structure.FindNext(LevelAndNameFilter(level, path[level]))) return false;
    start = structure.m_ID;
    if (start >= end) return false;
    start_row = structure.GetBookmark();
    end = SubtreeEnd(structure, "[Level] <= " + std::to_string(level));
    structure.SetBookmark(start_row);
  }
  return true;
}

bool FindStructurePath(CStructureRecordSet& structure, std::span<const std::string> path) {
  try {
    return FindStructurePathOrRaise(structure, path);
  } catch (const tf::dao::DaoError&) {
    return false;
  }
}

}  // namespace tfs
