// The name-space position of INSInfo2: which positions may be stored (only
// containers: resources, block symbols, structured members) and how
// ChangePos and GetPos move and read it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tfplatform/com/types.h"
#include "tfplatform/dao/database.h"

namespace tfs {

// Whether a resource element of a position may stand in a bracketed table
// name: only when MakeSafeName leaves it unchanged. Any other element names
// no resource.
bool UsableResourceElement(std::string_view element);

// Whether `position` names a container of the tag file: a resource (one
// element), a block symbol of Data Type 32 or 25 (two), or a path of
// structured rows of Data Type 32 or 64 below a block symbol's level-1 row
// (three or more). False for a position that cannot be split, for one of no
// elements, without a database, and on any engine error. Never throws.
bool PositionNamesContainer(tf::dao::Database* database, std::string_view position) noexcept;

// Answers whether a non-empty position may be stored.
using PositionCheck = std::function<bool(std::string_view position)>;

// ChangePos on `position` (joined with "/" when moving down). Direction 2
// (up): E_FAIL at the root or when the parent fails the check, else the
// parent ("" when the position holds no "/" or only a first one). Direction 1
// (down) and 0 (to): S_OK whether or not the new position passed the check
// and was stored. Any other direction: E_INVALIDARG. Throws only
// std::bad_alloc, leaving `position` unchanged.
HRESULT ChangeNsPosition(std::string& position, std::string_view element_name, LONG direction,
                         const PositionCheck& check);

// GetPos: the full element name of the position, or of elementName below it,
// always beginning with "\SYM:\".
std::string NsFullPath(std::string_view position, std::string_view element_name);

}  // namespace tfs
