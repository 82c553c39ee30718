// The data set generator: fills a tag file with a deterministic data set of a
// given size, for the benchmarks, tfgenerate (tagfile generate) and end-to-end tests.
//
// What a data set holds, per resource "PLC1", "PLC2", ...:
// - its Resource row (the first `symbolicResources` resources are symbolic,
//   Vext Path "<Symbolic>"; the others name a controller program), its five
//   tables, the Structure-Bounds relation, and two Connection rows
//   ("S<n>\CP1", the default, and "S<n>\CP2");
// - `symbolsPerResource` plain symbols in the Tag List, cycling through every
//   elementary data type, with addresses, access rights, visibility,
//   engineering-unit ranges and connections;
// - `blocksPerResource` blocks: a block symbol in the Tag List (Data Type 25
//   with Block Type "DB<n>", every fifth one Data Type 32 with Block Type
//   "UDT<n>"), its Block row and its tree in the Structure table: the level-1
//   row, then exactly `membersPerBlock` members at levels 2 to 4 (structured
//   members nested three deep, arrays of one and two dimensions with their
//   Bounds rows, every elementary data type, and in symbolic resources
//   members of Data Type 128 with an address of their own).
// Every value is a function of the counts and the seed alone (names from the
// seed through a fixed generator, fixed time stamps), so the same DataSetSpec
// gives the same rows.
// Some names hold an apostrophe ("O'Brien"), in every size.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dataset {

struct DataSetSpec {
  int resources = 0;
  int symbolic_resources = 0;     // the first ones; at most `resources`
  long symbols_per_resource = 0;  // plain symbols
  long blocks_per_resource = 0;
  long members_per_block = 0;  // Structure rows below each level-1 row
  unsigned long long seed = 0;
};

// The sizes "S" (about 10,000 lookup entries), "M" (about 100,000) and "L"
// (about 1,000,000: 8 resources, 4 symbolic, 20,000 plain symbols and 100
// blocks of 1,000 members each). Throws std::invalid_argument for any other
// text.
DataSetSpec SpecForSize(std::string_view size);

struct DataSetCounts {
  long resources = 0;
  long symbols = 0;         // plain symbols (Tag List rows that are not block symbols)
  long blocks = 0;          // block symbols, one Block row and one level-1 Structure row each
  long members = 0;         // Structure rows below level 1
  long lookup_entries = 0;  // entries CreateLookUpTable writes: plain symbols and elementary members
};

// What GenerateTagFile writes for `spec`, computed without a tag file.
// Throws std::invalid_argument for a DataSetSpec with negative counts or more
// symbolic resources than resources.
DataSetCounts ExpectedCounts(const DataSetSpec& spec);

// Called with the share of the work done, from 0 to 1.
using Progress = std::function<void(double fraction)>;

// Adds the data set's resources (Resource rows, their five tables, relation,
// connections, symbols, blocks, structure trees with bounds) to the tag file
// at `path`, which must exist and hold a Resource table (as a new tag file
// does) and no resource of the same names. Writes in batches of about a
// block each, every batch committed as one. Throws tf::dao::DaoError (or
// another std::exception) on failure; the batches written before stay. Does
// not make the Lookup Table.
DataSetCounts GenerateTagFile(const std::string& path, const DataSetSpec& spec, const Progress& progress = {});

// Creates a new tag file at `path` holding only the Resource table (the
// store's extra indexes declared first). Throws when the file exists or
// cannot be made.
void CreateEmptyTagFile(const std::string& path);

}  // namespace dataset
