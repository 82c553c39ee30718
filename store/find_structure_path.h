// Locating the row of a member path in a Structure table.
#pragma once

#include <span>
#include <string>

#include "store/structure_record_set.h"

namespace tfs {

// Positions `structure` (an open record set over one Structure table in
// ascending ID) on the row that `path` names: path[0] is the resource and
// not used, path[1] a block symbol (its level-1 row), path[2], path[3], ...
// members at levels 2, 3, ... each inside the subtree of the one before.
// Answers whether the last element was found; then the record set stands on
// its row. Any engine error gives false. A few indexed finds per element,
// whatever the size of the table.
bool FindStructurePath(CStructureRecordSet& structure, std::span<const std::string> path);

// The same, but an engine error raises (tf::dao::DaoError) instead of giving
// false: for a caller whose answer must tell a missing row from a search that
// could not be made.
bool FindStructurePathOrRaise(CStructureRecordSet& structure, std::span<const std::string> path);

}  // namespace tfs
