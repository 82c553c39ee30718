// The figures of the attribute-array operations, on the data set tag files of
// name_space_data.h: InsertSymbol of a block's interface (ITFInterface2) and
// GetProperties and PutProperties of the server object's IUpdate2. Every side
// and repetition that writes starts from a copy of the data set's file.
#pragma once

#include <filesystem>
#include <vector>

#include "bench/harness.h"

namespace bench {

// InsertSymbol of a member at the head of the first block of a resource, every
// row behind it moved up by one ID, against plain SQLite moving the same
// Structure and Bounds rows through negative IDs and inserting the row.
Figure InsertSymbolShiftFigure();
// InsertSymbol of members behind the last row of a resource's Structure
// table (no row moves), on the large data set against the small one.
Figure InsertSymbolAppendFigure();
// GetProperties of every readable attribute, and PutProperties of two, of the
// members of a block, on the large data set against the small one.
Figure GetPropertiesFigure();
Figure PutPropertiesFigure();

inline std::vector<Figure> AttributeFigures() {
  return {InsertSymbolShiftFigure(), InsertSymbolAppendFigure(), GetPropertiesFigure(), PutPropertiesFigure()};
}

// `original` (a closed tag file, with its log when it has one) copied to
// `copy`, whose older files are removed first; then put on the disk, so that
// the side that uses it pays for no write-back of the copy.
void CopyTagFile(const std::filesystem::path& original, const std::filesystem::path& copy);

}  // namespace bench
