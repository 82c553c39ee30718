// create and lookup-table: the commands that write a tag file through the
// server object. lookup-table reports the entries it wrote and fails (exit 1)
// also when the table was made without some resources' entries (S_FALSE) or
// came out empty although the resources hold symbols.
#include <string>
#include <vector>

#include "tfplatform/activation/file_path.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/table_census.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

// The resources with a Tag List or Structure table that is missing or cannot
// be read.
std::vector<std::string> UnreadableResources(const TagFileCensus& census) {
  std::vector<std::string> names;
  for (const ResourceCensus& resource : census.resources) {
    for (const TableCount& table : resource.tables) {
      const bool read_by_the_build = table.table.starts_with("Tag List ") || table.table.starts_with("Structure ");
      if (read_by_the_build && !table.rows) {
        names.push_back(resource.name);
        break;
      }
    }
  }
  return names;
}

// The rows of the resources' Tag List tables that could be counted.
long SymbolCount(const TagFileCensus& census) {
  long symbols = 0;
  for (const ResourceCensus& resource : census.resources) {
    for (const TableCount& table : resource.tables) {
      if (table.table.starts_with("Tag List ") && table.rows) symbols += *table.rows;
    }
  }
  return symbols;
}

bool YieldsLookupEntries(const TagFileCensus& census) {
  for (const ResourceCensus& resource : census.resources) {
    if (resource.yields_lookup_entries) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

int RunCreate(const Invocation& call) {
  const std::string& path = FileArgument(call);
  // The server object's Create replaces whatever the path names, also a file
  // whose name differs in case only: such a file is asked about first.
  std::string existing;
  if (!call.args.Has("--force") && tf::FindExistingPath(path, existing)) {
    throw ToolError("cannot create " + path + ": " + existing + " exists (--force replaces it)");
  }
  ModuleSession session(call.module_path);
  session.Create(path);
  session.Close();
  if (call.json) {
    call.out << JsonText({{"file", path}, {"created", true}});
  } else {
    call.out << "created " << PlainText(path) << '\n';
  }
  return 0;
}

int RunLookupTable(const Invocation& call) {
  const std::string& path = FileArgument(call);
  ModuleSession session(call.module_path);
  // The server object's Open builds a missing Lookup Table from the
  // resources' tables, which is all this command does: asked first, so that
  // such a file is built once. Should another process make the table between
  // the question and the open, the open keeps that one, built from the same
  // tables by that process's open or CreateLookUpTable.
  const bool existed = LookupTableExists(path);
  // The rows that the build must turn into entries: rows that another writer
  // adds while the build runs may come after it, so an empty table is a
  // failure only when such rows were there before.
  bool entries_expected = false;
  try {
    entries_expected = YieldsLookupEntries(TakeCensus(path));
  } catch (const ToolError&) {
    // A file the engine cannot read is reported by the open below.
  }
  session.Open(path);
  HRESULT status = S_OK;
  if (existed) {
    ProgressDisplay progress("generating the Lookup Table");
    status = session.Update()->CreateLookUpTable();
  }
  IUnknown* server = session.Engineer();
  ThrowIfFailed(status, "cannot generate the Lookup Table of " + path, server);
  session.Close();
  // What the build wrote, read back as info reads it: the build's status
  // does not tell which resources it left out, nor whether it read anything.
  const TagFileCensus census = TakeCensus(path);
  if (status == S_FALSE) {
    std::vector<std::string> unreadable = UnreadableResources(census);
    const std::string which = unreadable.empty() ? "some resources" : Joined(unreadable);
    ThrowStatus(status,
                "the Lookup Table of " + path + " lacks the entries of " + which + ": their tables could not be read",
                server);
  }
  if (census.lookup_rows == 0 && entries_expected && YieldsLookupEntries(census)) {
    ThrowFailure("the Lookup Table of " + path + " came out empty although the resources hold " +
                     std::to_string(SymbolCount(census)) +
                     " symbols: their tables could not be read (changed by another program?)",
                 server);
  }
  if (call.json) {
    call.out << JsonText({{"file", path}, {"lookupTable", true}, {"entries", census.lookup_rows}});
  } else {
    call.out << "generated the Lookup Table of " << PlainText(path) << ": " << census.lookup_rows << " entries\n";
  }
  return 0;
}

}  // namespace tagfile
