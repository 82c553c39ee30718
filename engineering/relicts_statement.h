// The statement that removes the mapped symbols a mapping run left behind.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/com/types.h"

namespace tfs {

// "DELETE FROM <table> WHERE [Source] = 1 AND NOT (...)": every row of the
// bracketed Tag List table `table` inserted by the mapper (Source 1) whose
// Time Stamp lies outside the second of `instant` goes; rows of other
// sources and rows without a time stamp stay.
//
// The second of an instant is the one its date-and-time text names, to the
// nearest second as the automation date conversion rounds: a stamp a few
// milliseconds off the instant (a date a tool computed in floating point,
// say) is the same second. The bounds are written as numbers because the
// column holds automation dates, whose order within a day before 30
// December 1899 runs against their value. `instant` must be a valid date
// argument.
std::string DeleteRelictsStatement(std::string_view table, DATE instant);

}  // namespace tfs
