// The ID a new top-level row of a Structure table takes.
#pragma once

#include "store/structure_record_set.h"

namespace tfs {

// The ID of a row added at the end of the Structure table: above every ID
// there and not below the row count plus one, so that it neither meets an
// existing ID nor lands inside a tree after a deletion left a gap.
// `empty_table_id` for an empty table. Leaves `rows` past its last row, so
// that an insert that follows has no row to return to and read again.
// Raises tf::dao::DaoError as the engine does.
LONG NextStructureId(CStructureRecordSet& rows, LONG empty_table_id);

}  // namespace tfs
