// The figures of the engineering object model, on the data set tag files of
// name_space_data.h: the large side uses the run's size, the small side size S.
#pragma once

#include <vector>

#include "bench/harness.h"

namespace bench {

// Item by name on the resources collection and one property read of the
// resource handed out, on the large data set against the small one.
Figure ResourceItemFigure();

// AddSymbol, each call one commit, against plain SQLite inserting the same
// Tag List rows with one commit per row.
Figure AddSymbolFigure();
// Appending block members through AddTerminal and AddStruct, each call one
// commit, against plain SQLite inserting the same Structure and Bounds rows
// with one commit per member.
Figure AddTerminalFigure();
// GetSymbol and UpdateSymbol of spread symbols, on the large data set
// against the small one.
Figure GetSymbolFigure();
Figure UpdateSymbolFigure();
// Item by block type on a resource's blocks collection and one property read
// of the block handed out, on the large data set against the small one.
Figure BlockItemFigure();
// Exporting the data set's tag file as the JSON mapping file into a file,
// against plain SQLite reading the same rows and writing the same bytes.
Figure ExportFigure();

// Every figure of the engineering object model.
inline std::vector<Figure> EngineeringFigures() {
  return {ResourceItemFigure(), AddSymbolFigure(), AddTerminalFigure(), GetSymbolFigure(),
          UpdateSymbolFigure(), BlockItemFigure(), ExportFigure()};
}

}  // namespace bench
