// The values of a symbol's and a member's columns as the command line names
// them and as the commands show them: data types by name or number, access
// rights, visibility and source by word, engineering-unit limits and array
// dimensions. Every parser throws a usage ToolError naming the option and
// the text it could not take.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tfplatform/com/types.h"

namespace tagfile {

// A data type code (1 to 255) from its name ("WORD", any case) or its number.
LONG ParseDataType(std::string_view option, std::string_view text);
// The name of a data type code ("WORD", "DB"); empty for a code without one.
std::string DataTypeName(LONG code);

// r, w, rw (ACCESS_READABLE, ACCESS_WRITABLE, ACCESS_BOTH).
LONG ParseAccess(std::string_view option, std::string_view text);
// yes, no (ITEM_VISIBLE, ITEM_NOTVISIBLE).
LONG ParseVisible(std::string_view option, std::string_view text);
// mapped, edited, inserted (SOURCE_MAPPED, SOURCE_EDITED, SOURCE_INSERTED).
LONG ParseSource(std::string_view option, std::string_view text);
// The word of a code as the options take it; empty for a code without one
// (0, which the tables also hold, included).
std::string AccessWord(LONG code);
std::string VisibleWord(LONG code);
std::string SourceWord(LONG code);

// A finite decimal number.
double ParseLimit(std::string_view option, std::string_view text);
// A whole number from `minimum` to the largest 32-bit one.
LONG ParseWhole(std::string_view option, std::string_view text, LONG minimum);

// "LO:HI,LO:HI,...": one pair per array dimension, each bound a 16-bit
// number (what the Bounds table holds) and LO at most HI.
std::vector<std::pair<LONG, LONG>> ParseDimensions(std::string_view option, std::string_view text);

}  // namespace tagfile
