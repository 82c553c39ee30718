// The connections of the resource the tree cursor stands in.
#pragma once

#include <string>
#include <vector>

#include "editing/element_properties.h"
#include "tfplatform/com/types.h"

namespace tfs {

// The Connection texts of the cursor's resource (its first element), in the
// order the resource's Connection table presents them, into `names`
// (emptied first). E_INVALIDITEMLEXICAL for a cursor that cannot be split,
// E_WRONGLEVEL at the root, E_FAIL for a table without rows,
// E_NOTAGFILEOPEN without an open tag file, and the engine's status code for
// a database error, also one that comes halfway through the table (`names`
// is then emptied: a list cut short is never handed out). E_OUTOFMEMORY.
// Never throws.
HRESULT ReadConnectionNames(const ElementAccess& access, std::vector<std::string>& names) noexcept;

}  // namespace tfs
