// Numbers as the mapping files write them: the shortest text that reads back
// as exactly the same double.
#pragma once

#include <string>

namespace mapping {

// `value` must be finite. A negative zero keeps its sign as "-0.0", which a
// JSON reader takes as a double rather than the integer 0.
std::string ShortestNumberText(double value);

}  // namespace mapping
