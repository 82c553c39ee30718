// The fill of a browse object: the entries one level below a position of the
// name space, read from the tag file with SQL each time. The levels are the
// resources (no element), the symbols of a resource (one element) and the
// members of a block symbol's structure (two or more elements).
#pragma once

#include <string_view>
#include <vector>

#include "session/trace_log.h"
#include "tfplatform/com/types.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/database.h"

namespace tfs {

// Who asks: INSInfo2 lists only visible symbols and members, the
// tree-editing face lists all of them.
inline constexpr std::string_view kBrowseCallerNsInfo = "INSInfo2";
inline constexpr std::string_view kBrowseCallerUpdate = "IUpdate";

struct BrowseFillRequest {
  tf::dao::Database* database = nullptr;  // null: no tag file open
  const TraceLog* trace = nullptr;
  std::string_view position;  // elements separated by "\", "." or "/"; empty for the root
  std::string_view filter;    // must be exactly "*"
  std::string_view caller;    // kBrowseCallerNsInfo or kBrowseCallerUpdate
  LONG ordering = 0;          // NSOrderingFlags bits
};

// Collects the entries below the position and turns them into browse entries
// (variants holding arrays of six variants, lower bound 1), in the order
// collected, into `entries` (emptied first; left empty on failure). Every
// step writes its trace lines.
//
// Status: S_OK (also for a block symbol without a structure tree or a member
// path that is not found: no entries); E_INVALIDARG for a filter other than
// "*"; E_INVALIDITEMLEXICAL for a position that cannot be split;
// E_OUTOFMEMORY. By level, an engine error gives its status code at the
// resource and member levels and E_NOSUCHITEM at the symbol level (a resource
// without a Tag List table among them); a missing Resource or block-symbol
// row gives E_FAIL. Without an open tag file the levels fail as an engine
// error would, with E_NOTAGFILEOPEN where the engine's code would be given
// (the resource level without branches reads nothing and succeeds empty).
HRESULT FillBrowseEntries(const BrowseFillRequest& request, std::vector<tf::Variant>& entries) noexcept;

}  // namespace tfs
