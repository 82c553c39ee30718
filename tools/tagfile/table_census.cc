/*
 * Reads a tag file's tables directly through the engine access layer to report its resources,
 * table row counts and whether a Lookup Table exists, without going through the server object.
 * TakeCensus first reads every Resource row. For each resource it then counts the five kinds of
 * tables and asks whether they would yield Lookup Table entries, and last it counts the Lookup
 * Table. A missing or unreadable resource table becomes an empty count rather than an error; only
 * failing to open the file or to read the Resource table is fatal. The other functions each open
 * the file read-only on their own and answer one narrower question.
 */
#include "tools/tagfile/table_census.h"

#include <memory>
#include <new>

#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/recordset.h"
#include "tfplatform/text/ascii.h"
#include "tools/mapping/read_only_file.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

// Each resource's tables are named "<kind> <resource name>". TakeCensus records them in this
// order, so tables.front() is the Tag List.
constexpr const char* kKinds[] = {"Tag List", "Structure", "Bounds", "Block", "Connection"};
constexpr std::string_view kSymbolic = "<Symbolic>";
constexpr std::string_view kResourceTable = "Resource";
constexpr std::string_view kLookupTable = "Lookup Table";

// Table names compare without regard to ASCII case, as the engine compares them.
std::string Folded(std::string_view name) { return tf::text::ToAsciiUpper(name); }

// A table name in brackets; the bracketed form has no escape, so a name
// holding "]" (which no resource name made by the system holds) is refused
// rather than placed into the statement.
std::optional<std::string> Bracketed(const std::string& table) {
  if (table.find(']') != std::string::npos || table.find('[') != std::string::npos) return std::nullopt;
  return "[" + table + "]";
}

// Gives nullopt both for a name that cannot be bracketed and for any engine error, so a missing
// table and an unreadable one look the same to the caller.
std::optional<long> CountRows(tf::dao::Database& database, const std::string& table) {
  std::optional<std::string> source = Bracketed(table);
  if (!source) return std::nullopt;
  try {
    std::unique_ptr<tf::dao::Recordset> rows = database.OpenRecordset(*source, tf::dao::dbOpenDynaset);
    const long count = rows->RecordCount();
    rows->Close();
    return count;
  } catch (const tf::dao::DaoError&) {
    return std::nullopt;
  }
}

// Raises the engine's error when the table cannot be read.
bool HasRow(tf::dao::Database& database, const std::string& table, std::string_view where) {
  std::optional<std::string> source = Bracketed(table);
  if (!source) return false;
  std::unique_ptr<tf::dao::Recordset> rows = database.OpenRecordset(
      "SELECT [Data Type] FROM " + *source + " WHERE " + std::string(where), tf::dao::dbOpenDynaset);
  // A recordset with no rows stands at both BOF and EOF; any row makes at least one of them false.
  const bool found = !(rows->IsBOF() && rows->IsEOF());
  rows->Close();
  return found;
}

// Data types 25 and 32 are blocks and structured members: they give no entry
// of their own. Tables that cannot be read are taken to give entries when
// they hold symbols, since the build then misses them.
bool YieldsLookupEntries(tf::dao::Database& database, const ResourceCensus& resource) {
  const std::string tag_list = "Tag List " + resource.name;
  try {
    // One symbol of any other type settles it. Otherwise entries can only come from a block or
    // structured symbol whose Structure table has a row with Level above 1 that is not itself of
    // type 32.
    if (HasRow(database, tag_list, "[Data Type] <> 25 AND [Data Type] <> 32")) return true;
    return HasRow(database, tag_list, "[Data Type] = 25 OR [Data Type] = 32") &&
           HasRow(database, "Structure " + resource.name, "[Level] > 1 AND [Data Type] <> 32");
  } catch (const tf::dao::DaoError&) {
    // front() is the Tag List count stored just before this call; a missing Tag List (nullopt)
    // counts as 0 rows and so as no entries.
    return resource.tables.front().rows.value_or(0) > 0;
  }
}

std::string Text(tf::dao::Recordset& rows, int column) {
  // A null field becomes an empty string and is not passed to GetText.
  return rows.IsNull(column) ? std::string() : std::string(rows.GetText(column));
}

}  // namespace

TagFileCensus TakeCensus(const std::string& path) {
  TagFileCensus census;
  try {
    std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
    std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(path, false, true);
    {
      std::unique_ptr<tf::dao::Recordset> rows =
          database->OpenRecordset("SELECT [Resource ID], [Vext Path] FROM [Resource]", tf::dao::dbOpenDynaset);
      // MoveFirst is only called when the recordset has rows; an empty one stays at EOF, so the
      // loop below does nothing.
      if (!(rows->IsBOF() && rows->IsEOF())) rows->MoveFirst();
      for (; !rows->IsEOF(); rows->MoveNext()) {
        ResourceCensus resource;
        resource.name = Text(*rows, 0);
        resource.vext_path = Text(*rows, 1);
        resource.symbolic = resource.vext_path == kSymbolic;
        census.resources.push_back(std::move(resource));
      }
      census.resource_rows = static_cast<long>(census.resources.size());
      rows->Close();
    }
    for (ResourceCensus& resource : census.resources) {
      for (const char* kind : kKinds) {
        const std::string table = std::string(kind) + " " + resource.name;
        // Each table is counted separately, so one unreadable table still leaves the others
        // counted.
        resource.tables.push_back({table, CountRows(*database, table)});
      }
      resource.yields_lookup_entries = YieldsLookupEntries(*database, resource);
    }
    const std::optional<long> lookup_rows = CountRows(*database, std::string(kLookupTable));
    census.lookup_table_exists = lookup_rows.has_value();
    census.lookup_rows = lookup_rows.value_or(0);
    // These Close calls run only on success; on a DaoError the unique_ptrs are destroyed during
    // unwinding without them.
    database->Close();
    workspace->Close();
  } catch (const tf::dao::DaoError& error) {
    // Any engine error in the steps above, a missing Resource table included, becomes one
    // ToolError that names the path and carries the engine's status.
    ThrowStatus(error.Status(), "cannot open " + path);
  }
  return census;
}

bool LookupTableExists(const std::string& path) {
  try {
    mapping::ReadOnlyFile file(path);
    file.Database().TableDef(kLookupTable);
    return true;
  } catch (const tf::dao::DaoError& error) {
    // Only the engine's item-not-found answer means there is no Lookup Table; any other error,
    // such as a file that cannot be opened, counts as present.
    return error.Number() != tf::dao::ErrorNumber::kItemNotFound;
  }
}

ResourceTraces FindResourceTraces(const std::string& path) {
  ResourceTraces traces;
  mapping::ReadOnlyFile file(path);
  tf::dao::Database& database = file.Database();
  const int tables = database.TableDefCount();
  for (int i = 0; i < tables; ++i) {
    std::string name = database.TableDef(i).name;
    // Names are folded to ASCII upper case before comparing, so "resource" and "RESOURCE" both
    // match. The Lookup Table is neither counted nor listed.
    if (Folded(name) == Folded(kResourceTable)) {
      std::unique_ptr<tf::dao::Recordset> rows = database.OpenRecordset("[Resource]", tf::dao::dbOpenDynaset);
      traces.resource_rows = rows->RecordCount();
      rows->Close();
    } else if (Folded(name) != Folded(kLookupTable)) {
      traces.other_tables.push_back(std::move(name));
    }
  }
  return traces;
}

std::vector<std::string> ListSymbolNames(const std::string& path, const std::string& resource) {
  const std::string what = "cannot list the symbols of the resource " + resource;
  // The bracket check runs before the file is opened, so a bad name fails without touching the
  // file, with a ToolError that carries no status.
  std::optional<std::string> source = Bracketed("Tag List " + resource);
  if (!source) ThrowFailure(what + ": its name holds a bracket");
  std::vector<std::string> names;
  try {
    mapping::ReadOnlyFile file(path);
    std::unique_ptr<tf::dao::Recordset> rows = file.Database().OpenRecordset(
        "SELECT [Symbol Name] FROM " + *source + " ORDER BY [Symbol Name]", tf::dao::dbOpenDynaset);
    if (!(rows->IsBOF() && rows->IsEOF())) rows->MoveFirst();
    for (; !rows->IsEOF(); rows->MoveNext()) names.push_back(Text(*rows, 0));
    rows->Close();
  } catch (const tf::dao::DaoError& error) {
    ThrowStatus(error.Status(), what);
  }
  return names;
}

}  // namespace tagfile
