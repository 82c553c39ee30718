// A description that uses what the mapping files can hold: every data type
// by name and codes without one, arrays of one and two dimensions, structures
// three deep, null and empty texts, texts with quotes, apostrophes, commas,
// line breaks, control characters and non-ASCII letters, limits that need
// all the digits of a double.
#pragma once

#include <vector>

#include "tests/tools/mapping/recording_sink.h"

namespace mapping {

std::vector<DescriptionItem> SampleDescription();

}  // namespace mapping
