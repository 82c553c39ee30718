// Symbols and blocks as the commands show them: labelled records for --json,
// and for people one block of lines per symbol or block, or a table of them.
#pragma once

#include <ostream>
#include <vector>

#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/symbol_objects.h"

namespace tagfile {

// {"name", "address", "dataType", "typeName", "blockType", "timeStamp" (ISO,
//  local time), "source", "sourceName", "connection", "visible",
//  "visibleName", "access", "accessName", "euHi", "euLo"}: each coded column
// as its number and as the word the options take for it (null for a number
// without one).
Json SymbolJson(const SymbolProperties& symbol);
// {"blockType", "tagName", "size", "timeStamp"}.
Json BlockJson(const BlockProperties& block);

// The symbol's name, then one line per column, indented.
void PrintSymbol(std::ostream& out, const SymbolProperties& symbol);
// A table with one row per symbol; nothing when there are none.
void PrintSymbols(std::ostream& out, const std::vector<SymbolProperties>& symbols);
void PrintBlock(std::ostream& out, const BlockProperties& block);
void PrintBlocks(std::ostream& out, const std::vector<BlockProperties>& blocks);

}  // namespace tagfile
