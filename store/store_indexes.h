// The indexes the system's filters need beside the tables' own keys.
#pragma once

namespace tfs {

// Declares them to the engine before the first tag file is opened or table
// created: the engine adds them to every table created afterwards and to the
// tables of every tag file opened writable. They are not part of any table's
// layout and never listed among its indexes. Declaring them again changes
// nothing; the first CreateTable of a record class declares them too.
// Raises as the engine does (std::bad_alloc).
//
// - Structure tables: (Level, Symbol Name, ID) for the path searches that
//   find the next row of a level and name, (Level, ID) for the next row of a
//   level (the bound of a block's tree), (Symbol Name, ID) for the searches
//   by name alone at any level.
// - Lookup Table: (ElementName), for the attribute checks by element name.
//
// The Tag List's sweeps (Updated, Source with Time Stamp) visit most rows
// and clear or delete them; an index there would only slow every write.
void DeclareStoreIndexes();

}  // namespace tfs
