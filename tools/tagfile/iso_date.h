// Dates given on the command line in ISO 8601 form, turned into automation
// dates (local time, as a tag file keeps them).
#pragma once

#include <optional>
#include <string_view>

#include "tfplatform/com/types.h"

namespace tagfile {

// "YYYY-MM-DD", optionally followed by "T" (or a blank) and "hh:mm" or
// "hh:mm:ss", optionally followed by a zone: "Z", "+hh:mm", "+hhmm" or "+hh"
// (or "-"). Without a zone the time is local time; with one it is turned into
// the local time of that moment. Years 100 to 9999. None for any other text
// or a field out of range (February 30, 24:00, a leap second).
std::optional<DATE> ParseIsoDate(std::string_view text);

}  // namespace tagfile
