// The figures of the engine access layer, on Structure tables of the run's
// small and large row counts (structure_data.h).
#pragma once

#include <vector>

#include "bench/harness.h"

namespace bench {

// Walking every row with MoveNext and reading every column by index, against
// a plain sqlite3_step loop over the same SELECT.
Figure EngineWalkFigure();
// Finds by level and name and by ID on the large table against the small one.
Figure EngineFindFigure();
// The record count right after an insert through the same record set, large
// table against small.
Figure EngineCountFigure();
// The stored-query shift of half the large table with cascading bounds,
// against the leanest plain statements that do the same.
Figure EngineShiftFigure();

inline std::vector<Figure> EngineFigures() {
  return {EngineWalkFigure(), EngineFindFigure(), EngineCountFigure(), EngineShiftFigure()};
}

}  // namespace bench
