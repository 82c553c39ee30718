/*
 * Turns the resource and connection records into output. For --json they become objects whose two
 * marks are booleans. For people they become an indented block per resource, with values at a
 * fixed column and marks as stored, and a table of connections. The kind of a resource comes from
 * whether its Vext Path is exactly "<Symbolic>".
 */
#include "tools/tagfile/resource_report.h"

#include <string>

#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/table_census.h"
#include "tools/tagfile/text_table.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The same text that resource add stores when no --vext-path is given; any other Vext Path counts
// as not symbolic.
constexpr std::string_view kSymbolic = "<Symbolic>";

// The values start at one column; an empty value leaves the label alone.
void PrintProperty(std::ostream& out, std::string_view label, const std::string& value) {
  // Label plus padding fills 15 columns, e.g. "Vext Path" (9 characters) gets 6 spaces. The
  // longest label passed here, "Instance Name", has 13 characters, so the subtraction stays
  // positive.
  constexpr std::size_t kValueColumn = 15;
  out << "  " << label;
  if (!value.empty()) out << std::string(kValueColumn - label.size(), ' ') << PlainText(value);
  out << '\n';
}

}  // namespace

Json ResourceJson(const ResourceProperties& resource) {
  return {{"name", resource.name},
          {"kind", ResourceKind(resource.vext_path == kSymbolic)},
          {"vextPath", resource.vext_path},
          {"dcomAddress", resource.dcom_address},
          {"instanceName", resource.instance_name},
          {"moniker", resource.moniker},
          {"version", resource.version},
          {"timeStamp", DateText(resource.time_stamp, true)},
          {"default", MarkIsTrue(resource.default_mark)},
          {"dirtyFlag", MarkIsTrue(resource.dirty_flag)}};
}

Json ConnectionJson(const ConnectionProperties& connection) {
  return {{"name", connection.name}, {"default", MarkIsTrue(connection.default_mark)}};
}

void PrintResource(std::ostream& out, const ResourceProperties& resource) {
  // A resource whose default mark reads true gets " (default)" after its name, in any ASCII case
  // of "True".
  out << PlainText(resource.name) << (MarkIsTrue(resource.default_mark) ? " (default)" : "") << '\n';
  PrintProperty(out, "Kind", ResourceKind(resource.vext_path == kSymbolic));
  PrintProperty(out, "Vext Path", resource.vext_path);
  PrintProperty(out, "DCOM Address", resource.dcom_address);
  PrintProperty(out, "Instance Name", resource.instance_name);
  PrintProperty(out, "Moniker", resource.moniker);
  PrintProperty(out, "Version", resource.version);
  PrintProperty(out, "Time Stamp", DateText(resource.time_stamp, false));
  // Both marks are printed as the row holds them, unlike the JSON, which turns them into booleans.
  PrintProperty(out, "Default", resource.default_mark);
  PrintProperty(out, "Dirty Flag", resource.dirty_flag);
}

void PrintConnections(std::ostream& out, const std::vector<ConnectionProperties>& connections) {
  // Without connections nothing is printed, not even the header row.
  if (connections.empty()) return;
  TextTable table({"CONNECTION", "DEFAULT"});
  for (const ConnectionProperties& connection : connections) {
    table.AddRow({connection.name, MarkIsTrue(connection.default_mark) ? "yes" : ""});
  }
  table.Print(out);
}

}  // namespace tagfile
