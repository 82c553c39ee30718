// How a new symbol's Address and Block Type are written down.
#pragma once

#include <string>
#include <string_view>

namespace tfs {

// `text` without leading and trailing white space and without any blank
// inside: "  DB 10 " gives "DB10".
std::string WithoutBlanks(std::string_view text);

// An address as a new symbol stores it: WithoutBlanks, then the input and
// output areas in the notation the name space expects, each rewrite applied
// to the text the previous one left and comparing case-sensitively: a
// leading I becomes E, a leading Q becomes A, a leading PQ becomes PA, a
// leading PI becomes PE. "IW 4" gives "EW4", "PQW256" gives "PAW256",
// "iw4" stays "iw4".
std::string NormalizedAddress(std::string_view address);

}  // namespace tfs
