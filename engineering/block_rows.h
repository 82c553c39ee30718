// The rows of a block: its row in the Block table (key Block Type) and its
// top-level row in the Structure table (Level 1, the same Block Type), and
// the ID a new Structure row takes.
//
// The functions that take a cursor raise tf::dao::DaoError as the engine
// does.
#pragma once

#include <string>

#include "store/block_record_set.h"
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

// The ID of a row added at the end of the Structure table: above every ID
// there and not below the row count plus one, so that it neither meets an
// existing ID nor lands inside a tree after a deletion left a gap.
// `empty_table_id` for an empty table. Leaves `rows` past its last row, so
// that an insert that follows has no row to return to and read again.
LONG NextStructureId(CStructureRecordSet& rows, LONG empty_table_id);

}  // namespace tfs
