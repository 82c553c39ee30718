// GetEntries of the tree-editing faces: the browse object that INSInfo2
// hands out, filled at the tree cursor for the caller "IUpdate".
#pragma once

#include <string_view>

#include "session/tag_file_session.h"
#include "tfplatform/host/ns_browse.h"

namespace tfs {

// Lists the entries below `position` (the tree cursor) as GetNSEntries does,
// but every symbol and member whatever its Visible, without trace lines of
// its own and without touching the name-space filter. E_POINTER for a null
// Filter or out location, E_NOTIMPL for an Ordering bit outside the known
// ones, else the fill's status; a failed fill hands out nothing.
HRESULT ListTreeEntries(TagFileSession& session, std::string_view position, BSTR Filter, LONG Ordering,
                        INSEntries** pBrowseObject) noexcept;

}  // namespace tfs
