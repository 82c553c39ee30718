// info: the resources of a tag file with their kinds, the row count of every
// table and the Lookup Table. Resources come through the server object's
// resources collection; the counts, which no interface gives, from the engine
// access layer (see table_census.h).
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/table_census.h"
#include "tools/tagfile/text_table.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

struct ResourceView {
  std::string name;
  std::string vext_path;
};

// The resources as the server object's resources collection enumerates them.
std::vector<ResourceView> ResourcesThroughModule(ITFEngineer2* server) {
  tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
  std::vector<ResourceView> views;
  for (const tf::ComPtr<ITFResource2>& resource : AllResources(resources.Get(), server)) {
    ResourceProperties read = ReadProperties(resource.Get(), server);
    views.push_back({std::move(read.name), std::move(read.vext_path)});
  }
  return views;
}

std::string RowsText(const std::optional<long>& rows) { return rows ? std::to_string(*rows) : "missing"; }

}  // namespace

int RunInfo(const Invocation& call) {
  const std::string& path = FileArgument(call);
  ModuleSession session(call.module_path);
  // Read before the server object opens the file: its Open would create a
  // missing Lookup Table. The census's workspace is closed again before the
  // session's server object goes (its last release shuts the engine down).
  TagFileCensus census;
  try {
    census = TakeCensus(path);
  } catch (const ToolError&) {
    // A file the server object cannot open either is reported with its status.
    session.Open(path);
    throw;
  }
  session.Open(path);
  const std::vector<ResourceView> listed = ResourcesThroughModule(session.Engineer());
  session.Close();

  if (call.json) {
    Json resources = Json::array();
    for (const ResourceView& resource : listed) {
      Json tables = Json::object();
      for (const ResourceCensus& counted : census.resources) {
        if (counted.name != resource.name) continue;
        for (const TableCount& table : counted.tables) tables[table.table] = table.rows ? Json(*table.rows) : Json();
      }
      resources.push_back({{"name", resource.name},
                           {"vextPath", resource.vext_path},
                           {"kind", ResourceKind(resource.vext_path == "<Symbolic>")},
                           {"tables", std::move(tables)}});
    }
    const Json lookup_rows = census.lookup_table_exists ? Json(census.lookup_rows) : Json();
    call.out << JsonText({{"file", path},
                          {"resources", std::move(resources)},
                          {"tables", {{"Resource", census.resource_rows}, {"Lookup Table", lookup_rows}}},
                          {"lookupTable", {{"exists", census.lookup_table_exists}, {"rows", census.lookup_rows}}}});
    return 0;
  }

  call.out << "File: " << PlainText(path) << "\nResources: " << listed.size() << '\n';
  if (!listed.empty()) {
    TextTable resources({"RESOURCE", "KIND", "VEXT PATH"});
    for (const ResourceView& resource : listed) {
      resources.AddRow({resource.name, ResourceKind(resource.vext_path == "<Symbolic>"), resource.vext_path});
    }
    call.out << '\n';
    resources.Print(call.out);
  }
  TextTable tables({"TABLE", "ROWS"});
  tables.AddRow({"Resource", std::to_string(census.resource_rows)});
  for (const ResourceCensus& resource : census.resources) {
    for (const TableCount& table : resource.tables) tables.AddRow({table.table, RowsText(table.rows)});
  }
  tables.AddRow({"Lookup Table", census.lookup_table_exists ? std::to_string(census.lookup_rows) : "missing"});
  call.out << '\n';
  tables.Print(call.out);
  call.out << "\nLookup Table: "
           << (census.lookup_table_exists
                   ? "yes, " + std::to_string(census.lookup_rows) + " rows"
                   : std::string("none before this run (the server object's Open creates a missing one)"))
           << '\n';
  return 0;
}

}  // namespace tagfile
