// Bringing an older tag file's schema up to date when it is opened.
#pragma once

#include "tfplatform/dao/database.h"

namespace tfs {

// For every table whose name begins with "Structure" or "Tag List"
// (case-sensitive), in the engine's order:
// - a missing EUHi or EULo column is added as a double column and every
//   existing row gets 0.0 in it; a missing Updated column is added as a byte
//   column, rows untouched. A failure of one of these steps is dropped and
//   the next step taken.
// - a Structure table without the relation "<resource> UpdateDeleteCascade1"
//   (resource: the name after "Structure ") gets it: Structure <resource> to
//   Bounds <resource>, ID to ID, update and delete cascade.
// Raises only when creating a relation fails (as the engine does). Running
// it on an up-to-date tag file changes nothing.
void UpgradeTagFileSchema(tf::dao::Database& database);

}  // namespace tfs
