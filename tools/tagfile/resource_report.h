// Resources and connections as the commands show them: labelled records for
// --json, and for people one block per resource and a table of connections.
#pragma once

#include <ostream>
#include <vector>

#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/resource_objects.h"

namespace tagfile {

// {"name", "kind", "vextPath", "dcomAddress", "instanceName", "moniker",
//  "version", "timeStamp" (ISO, local time), "default", "dirtyFlag"} with the
// two marks as booleans.
Json ResourceJson(const ResourceProperties& resource);
// {"name", "default"}.
Json ConnectionJson(const ConnectionProperties& connection);

// The resource's name, then one line per property, indented.
void PrintResource(std::ostream& out, const ResourceProperties& resource);
// A table CONNECTION, DEFAULT ("yes" or empty); nothing when there are none.
void PrintConnections(std::ostream& out, const std::vector<ConnectionProperties>& connections);

}  // namespace tagfile
