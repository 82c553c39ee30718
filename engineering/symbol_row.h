// Finding a symbol's row on a resource's long-lived Tag List cursor.
#pragma once

#include <string>

#include "store/tag_list_record_set.h"

namespace tfs {

// Puts `rows` on the row whose Symbol Name is `name` and reads it as it
// stands now; false when there is none (the cursor then stays where it was).
// When the cursor already stands on a live row of exactly that name (byte
// for byte) no search is made; a row deleted since, by this cursor or any
// other path, is never taken for it. Otherwise the row is searched as the
// Symbol Name column compares, without regard to case. Raises as the engine
// does.
bool FindSymbolRow(CTagListRecordSet& rows, const std::string& name);

// The filter that finds the row of `name`.
std::string SymbolFilter(const std::string& name);

}  // namespace tfs
