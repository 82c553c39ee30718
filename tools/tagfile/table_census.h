// What a tag file holds, read through the platform's engine access layer in a
// read-only workspace of its own: the resources with their Vext Paths, the
// row count of every table and whether a Lookup Table exists. The server
// object's interfaces offer none of the counts, and opening a file through
// the server object creates a missing Lookup Table, so this is read first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tfplatform/com/types.h"

namespace tagfile {

struct TableCount {
  std::string table;
  std::optional<long> rows;  // none when the table is missing or cannot be read
};

struct ResourceCensus {
  std::string name;
  std::string vext_path;
  bool symbolic = false;           // Vext Path exactly "<Symbolic>"
  std::vector<TableCount> tables;  // Tag List, Structure, Bounds, Block, Connection
  // Whether the tables hold a row that gives a Lookup Table entry: a symbol
  // that is not a block, or an elementary member of a block. Blocks without
  // members give none.
  bool yields_lookup_entries = false;
};

struct TagFileCensus {
  long resource_rows = 0;
  std::vector<ResourceCensus> resources;
  bool lookup_table_exists = false;
  long lookup_rows = 0;
};

// Throws a ToolError "cannot open PATH: <status>" when the engine cannot
// open the file or it has no Resource table.
TagFileCensus TakeCensus(const std::string& path);

// Whether the tag file has a Lookup Table; also true when the engine cannot
// tell (the file cannot be opened, say), since then the caller's open through
// the server object decides.
bool LookupTableExists(const std::string& path);

// What a tag file holds of resources: the rows of its Resource table, and the
// tables besides the Resource table and the Lookup Table (a run cut short may
// have made a resource's tables and no Resource row). Raises the engine's
// tf::dao::DaoError when it cannot read the file.
struct ResourceTraces {
  long resource_rows = 0;
  std::vector<std::string> other_tables;
  bool Empty() const { return resource_rows == 0 && other_tables.empty(); }
};
ResourceTraces FindResourceTraces(const std::string& path);

// The names of a resource's symbols (its Tag List rows, `resource` being
// the name the server keeps), in ascending order as the tag file compares
// texts. The symbol table offers no enumerator, so the rows are listed here.
// Throws a ToolError "cannot list the symbols of the resource R: <status>"
// when the table cannot be read.
std::vector<std::string> ListSymbolNames(const std::string& path, const std::string& resource);

// The kind word of a resource for people and scripts.
inline const char* ResourceKind(bool symbolic) { return symbolic ? "symbolic" : "controller"; }

}  // namespace tagfile
