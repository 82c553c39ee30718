// The figures of the mapping run and the export: `tagfile map` and
// `tagfile export` on the data sets' descriptions.
#pragma once

#include <vector>

#include "bench/harness.h"

namespace bench {

std::vector<Figure> MappingFigures();

}  // namespace bench
