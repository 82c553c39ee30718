// Making room inside a Structure table: the shift of every row from an ID
// up by one.
#pragma once

#include <string_view>

#include "tfplatform/com/types.h"
#include "tfplatform/dao/database.h"

namespace tfs::store {

// Raises by one the ID of every row of resource `resource_id`'s Structure
// table from `first_id` up, in one statement that changes them from the
// highest ID down, so that no step meets an ID in use; each row's Bounds
// rows follow through the relation's cascade. Nothing is stored in the file
// for it (no stored query is made, and one a file holds is never read).
// Raises as the engine does; a failure changes nothing.
void ShiftStructureIdsUp(tf::dao::Database& database, std::string_view resource_id, LONG first_id);

}  // namespace tfs::store
