// connections and connection add|delete|default: the connections of one
// resource through its connections collection (ITFConnections) and the
// connection objects. Commands that change the file write through the opened
// server object and close it.
#include <string>
#include <vector>

#include "tfplatform/text/ascii.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/resource_report.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The resource and the connection a command names: FILE RESOURCE [NAME].
struct Target {
  // The fields are references, not copies, so a Target stays valid only as long as the strings it
  // was built from.
  const std::string& path;
  const std::string& resource;
  const std::string& connection;
};

// FileArgument is asked with 3 and 3 for the FILE argument; positionals 1 and 2 are then read as
// the resource and the connection.
Target ConnectionTarget(const Invocation& call) {
  const std::string& path = FileArgument(call, 3, 3);
  const auto& positionals = call.args.Positionals();
  return {path, positionals[1], positionals[2]};
}

// The resource's connections collection, reached through the server object's
// resources collection; `resource_name` becomes the name the server keeps.
tf::ComPtr<ITFConnections> OpenConnections(ModuleSession& session, const std::string& path,
                                           std::string& resource_name) {
  ITFEngineer2* server = session.Engineer();
  tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
  tf::ComPtr<ITFResource2> resource = FindResource(resources.Get(), resource_name, path, server);
  // The typed name is replaced by the one the server reports, so later messages and the output
  // show the server's spelling rather than the text given.
  resource_name = ReadProperties(resource.Get(), server).name;
  return ConnectionsOf(resource.Get(), resource_name, server);
}

}  // namespace

int RunConnections(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  // A copy and not a reference, because OpenConnections overwrites it with the server's name.
  std::string resource = call.args.Positionals()[1];
  ModuleSession session(call.module_path);
  session.Open(path);
  std::vector<ConnectionProperties> listed;
  {
    tf::ComPtr<ITFConnections> connections = OpenConnections(session, path, resource);
    for (const tf::ComPtr<ITFConnection>& connection :
         AllConnections(connections.Get(), resource, session.Engineer())) {
      // Properties are copied out while the file is open; all output is written after it is
      // closed.
      listed.push_back(ReadConnection(connection.Get(), session.Engineer()));
    }
  }
  session.Close();
  // With JSON an empty resource still gets an empty "connections" array; only plain text has a
  // separate message for it.
  if (call.json) {
    Json array = Json::array();
    for (const ConnectionProperties& connection : listed) array.push_back(ConnectionJson(connection));
    call.out << JsonText({{"file", path}, {"resource", resource}, {"connections", std::move(array)}});
  } else if (listed.empty()) {
    call.out << "the resource " << PlainText(resource) << " has no connections\n";
  } else {
    PrintConnections(call.out, listed);
  }
  return 0;
}

int RunConnectionAdd(const Invocation& call) {
  const Target target = ConnectionTarget(call);
  // A copy, because OpenConnections rewrites it with the name the server keeps.
  std::string resource = target.resource;
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  ConnectionProperties added;
  {
    tf::ComPtr<ITFConnections> connections = OpenConnections(session, target.path, resource);
    tf::ComPtr<ITFConnection> connection;
    const HRESULT status = connections->Add(BstrFromUtf8(target.connection).Get(), connection.Put());
    // A success status with a null object is treated as a failure as well.
    if (FAILED(status) || !connection) {
      // The collection answers a name it holds already with the database's
      // refusal: say so.
      std::string what = "cannot add the connection " + target.connection + " to the resource " + resource;
      for (const tf::ComPtr<ITFConnection>& present : AllConnections(connections.Get(), resource, server)) {
        const std::string present_name = ReadConnection(present.Get(), server).name;
        // Names are compared ignoring ASCII case, so the note is added even when the existing name
        // differs in case only.
        if (tf::text::EqualsIgnoringAsciiCase(present_name, target.connection)) what += ": it has one of that name";
      }
      // When the status is a success but no object came back, E_POINTER is passed instead, so
      // ThrowStatus is given a failure code in this branch.
      ThrowStatus(FAILED(status) ? status : E_POINTER, what, server);
    }
    added = ReadConnection(connection.Get(), server);
  }
  // The report is written only after CloseAfterWriting returns.
  session.CloseAfterWriting(target.path);
  if (call.json) {
    call.out << JsonText({{"file", target.path}, {"resource", resource}, {"added", ConnectionJson(added)}});
  } else {
    call.out << "added the connection " << PlainText(added.name) << " to the resource " << PlainText(resource) << '\n';
  }
  return 0;
}

int RunConnectionDelete(const Invocation& call) {
  const Target target = ConnectionTarget(call);
  std::string resource = target.resource;
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  ConnectionProperties deleted;
  {
    tf::ComPtr<ITFConnections> connections = OpenConnections(session, target.path, resource);
    tf::ComPtr<ITFConnection> connection = FindConnection(connections.Get(), target.connection, resource, server);
    // Read before Delete, because its name and default mark are needed for the report once the
    // connection is gone.
    deleted = ReadConnection(connection.Get(), server);
    ThrowIfFailed(connection->Delete(), "cannot delete the connection " + deleted.name + " of the resource " + resource,
                  server);
  }
  session.CloseAfterWriting(target.path);
  // The mark was read before the delete, so it tells whether the removed connection was the
  // default.
  const bool was_default = MarkIsTrue(deleted.default_mark);
  if (call.json) {
    call.out << JsonText(
        {{"file", target.path}, {"resource", resource}, {"deleted", deleted.name}, {"wasDefault", was_default}});
  } else {
    call.out << "deleted the connection " << PlainText(deleted.name) << " of the resource " << PlainText(resource);
    if (was_default) call.out << "; it was the default, so the resource has none now";
    call.out << '\n';
  }
  return 0;
}

int RunConnectionDefault(const Invocation& call) {
  const Target target = ConnectionTarget(call);
  std::string resource = target.resource;
  ModuleSession session(call.module_path);
  session.Open(target.path);
  ITFEngineer2* server = session.Engineer();
  std::string chosen;
  {
    tf::ComPtr<ITFConnections> connections = OpenConnections(session, target.path, resource);
    tf::ComPtr<ITFConnection> connection = FindConnection(connections.Get(), target.connection, resource, server);
    // The server's spelling of the name is used both for put_Default and for the report.
    chosen = ReadConnection(connection.Get(), server).name;
    // The value names the connection that becomes the default: its own name.
    ThrowIfFailed(connection->put_Default(BstrFromUtf8(chosen).Get()),
                  "cannot make " + chosen + " the default connection of the resource " + resource, server);
  }
  // The file is written and closed before anything is printed.
  session.CloseAfterWriting(target.path);
  if (call.json) {
    call.out << JsonText({{"file", target.path}, {"resource", resource}, {"default", chosen}});
  } else {
    call.out << PlainText(chosen) << " is the default connection of the resource " << PlainText(resource) << '\n';
  }
  return 0;
}

}  // namespace tagfile
