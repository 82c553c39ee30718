// The figures of the runtime name space, on the data set tag files of
// name_space_data.h: the large side uses the run's size (RunSettings::
// nameSpaceLarge), the small side size S.
#pragma once

#include <vector>

#include "bench/harness.h"

namespace bench {

// Opening a tag file through the server object (schema check and lookup
// index) against a plain scan of the Lookup Table into a sorted array.
Figure OpenVsFloorFigure();
// The bytes the lookup index holds against the bytes of its texts plus 16
// bytes an entry.
Figure IndexMemoryFigure();
// LookupVar in batches of 1,000 names against a binary search for the same
// upper-cased keys.
Figure LookupVarFigure();
// CreateLookUpTable against inserting the same rows with one prepared
// statement in one transaction.
Figure CreateLookUpTableFigure();
// The same calls at a block of 1,000 members on the large tag file against
// the small one.
std::vector<Figure> BlockFigures();

inline std::vector<Figure> NameSpaceFigures() {
  std::vector<Figure> figures = {OpenVsFloorFigure(), IndexMemoryFigure(), LookupVarFigure(),
                                 CreateLookUpTableFigure()};
  for (Figure& figure : BlockFigures()) figures.push_back(std::move(figure));
  return figures;
}

}  // namespace bench
