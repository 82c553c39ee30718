// The resources of an open tag file as the server object hands them out:
// its resources collection (ITFResources2), the resource objects
// (ITFResource2) and their connections (ITFConnections, ITFConnection).
// Every failure is thrown as a ToolError naming what was asked and the
// status, with the server's account of it where it gives one.
#pragma once

#include <string>
#include <vector>

#include "tfplatform/com/com_ptr.h"
#include "tfserver/tfserver.h"

namespace tagfile {

// What the server object says about one resource.
struct ResourceProperties {
  std::string name;
  std::string vext_path;
  std::string dcom_address;
  DATE time_stamp = 0;
  std::string instance_name;
  std::string moniker;
  std::string version;
  std::string default_mark;  // "True" or "False" as the row holds it
  std::string dirty_flag;    // the same
};

struct ConnectionProperties {
  std::string name;
  std::string default_mark;
};

// Whether a mark reads "True" (the tag file compares it without regard to
// ASCII case).
bool MarkIsTrue(const std::string& mark);

// The server object's resources collection.
tf::ComPtr<ITFResources2> ResourcesOf(ITFEngineer2* server);

// Every resource, in the collection's order (its enumerator).
std::vector<tf::ComPtr<ITFResource2>> AllResources(ITFResources2* resources, ITFEngineer2* server);

// The resource of that name (the collection's lookup by name); throws
// "no resource NAME in FILE" with the collection's status when it has none.
tf::ComPtr<ITFResource2> FindResource(ITFResources2* resources, const std::string& name, const std::string& path,
                                      ITFEngineer2* server);

ResourceProperties ReadProperties(ITFResource2* resource, ITFEngineer2* server);

tf::ComPtr<ITFConnections> ConnectionsOf(ITFResource2* resource, const std::string& resource_name,
                                         ITFEngineer2* server);
std::vector<tf::ComPtr<ITFConnection>> AllConnections(ITFConnections* connections, const std::string& resource_name,
                                                      ITFEngineer2* server);
ConnectionProperties ReadConnection(ITFConnection* connection, ITFEngineer2* server);

// The connection of that name: the one stored exactly so, else the one the
// collection's lookup by name finds (which ignores the blanks of `name` and
// ASCII case). Throws "no connection NAME in resource R" with the lookup's
// status when there is none.
tf::ComPtr<ITFConnection> FindConnection(ITFConnections* connections, const std::string& name,
                                         const std::string& resource_name, ITFEngineer2* server);

}  // namespace tagfile
