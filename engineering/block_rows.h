// The rows of a block: its row in the Block table (key Block Type) and its
// top-level row in the Structure table (Level 1, the same Block Type); the
// ID a new Structure row takes comes from store/next_structure_id.h.
//
// The functions that take a cursor raise tf::dao::DaoError as the engine
// does.
#pragma once

#include <string>

#include "store/block_record_set.h"
#include "store/next_structure_id.h"
#include "store/structure_record_set.h"

namespace tfs {

// "[Block Type] = '<block type>'".
std::string BlockRowFilter(const std::string& block_type);

// Puts `rows` on the block's top-level row: a level-1 row whose Block Type
// is `block_type` byte for byte; where several are, the one whose Symbol
// Name is `tag_name` (the Block row's), else the first. False when there is
// none. Found through the (Level, Block Type) index, whatever the size of
// the table.
bool FindTopLevelRow(CStructureRecordSet& rows, const std::string& block_type, const std::string& tag_name);

}  // namespace tfs
