// The values of the dialect's literal tokens. Internal to the parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dao/dialect_ast.h"

namespace tf::dao::sql {

// The inside of '...' with its doubled quotes made single.
std::string TextLiteralValue(std::string_view body);

// Digits, or digits.digits: an integer while it fits 64 bits, else a double.
Value NumberLiteralValue(std::string_view digits);

// The inside of #m/d/yyyy [h:m[:s]]#, digits zero-padded or not, as a local
// automation date. False when it does not have that form or names no real
// instant (13/1/2005, 2/30/2005, 24:00:00, a year before 100).
bool DateLiteralValue(std::string_view body, double& date);

// CHR(code) for a code 0..255: that code point in UTF-8 (Latin-1 and Unicode
// agree there).
std::string CharacterText(std::int64_t code);

}  // namespace tf::dao::sql
