/*
 * Wraps the server object's COM calls for resources and connections. Each helper makes one or a
 * few interface calls and turns a failed status into a ToolError through ThrowIfFailed or
 * ThrowStatus, passing the server along with the message. ResourcesOf yields the collection, which
 * AllResources enumerates and FindResource searches by name. ReadProperties copies a resource's
 * properties into plain strings and a DATE. ConnectionsOf, AllConnections, ReadConnection and
 * FindConnection do the same one level down, taking the resource's name only for their messages.
 */
#include "tools/tagfile/resource_objects.h"

#include <new>

#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/text/ascii.h"
#include "tools/tagfile/enumerated_objects.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

// A text property read through `get`.
template <typename Object>
std::string Text(Object* object, HRESULT (Object::*get)(BSTR*), const std::string& what, ITFEngineer2* server) {
  // The Bstr owns the string the getter hands out; it is converted to UTF-8 only after the call
  // succeeded.
  tf::Bstr text;
  ThrowIfFailed((object->*get)(text.Put()), "cannot read " + what, server);
  return text.ToUtf8();
}

}  // namespace

// "TRUE", "true" and "True" all count; any other text, including an empty one, is false.
bool MarkIsTrue(const std::string& mark) { return tf::text::EqualsIgnoringAsciiCase(mark, "True"); }

tf::ComPtr<ITFResources2> ResourcesOf(ITFEngineer2* server) {
  // The server hands the collection out as IDispatch; it is then queried for ITFResources2, and a
  // failed query throws like a failed call.
  tf::ComPtr<IDispatch> dispatch;
  ThrowIfFailed(server->get_Resources(dispatch.Put()), "cannot reach the resources collection", server);
  tf::ComPtr<ITFResources2> resources;
  ThrowIfFailed(dispatch.As(resources), "the resources collection offers no ITFResources2", server);
  return resources;
}

std::vector<tf::ComPtr<ITFResource2>> AllResources(ITFResources2* resources, ITFEngineer2* server) {
  // _NewEnum gives the enumerator as IUnknown; Enumerated walks it and returns every resource in
  // the order it yields them.
  tf::ComPtr<IUnknown> handed_out;
  ThrowIfFailed(resources->_NewEnum(handed_out.Put()), "cannot list the resources", server);
  return Enumerated<ITFResource2>(handed_out.Get(), "the resources", server);
}

tf::ComPtr<ITFResource2> FindResource(ITFResources2* resources, const std::string& name, const std::string& path,
                                      ITFEngineer2* server) {
  // A key that did not come out as VT_BSTR is thrown as std::bad_alloc rather than passed to the
  // lookup.
  tf::Variant key = tf::Variant::FromUtf8(name);
  if (key.Type() != VT_BSTR) throw std::bad_alloc();
  tf::ComPtr<ITFResource2> resource;
  const HRESULT status = resources->get_Item(*key, resource.Put());
  // A lookup that succeeds but hands back no object is reported with E_POINTER, so the error
  // always carries a failing status.
  if (FAILED(status) || !resource) {
    ThrowStatus(FAILED(status) ? status : E_POINTER, "no resource " + name + " in " + path, server);
  }
  return resource;
}

ResourceProperties ReadProperties(ITFResource2* resource, ITFEngineer2* server) {
  ResourceProperties read;
  // The name is read first so that each later message can say which resource failed.
  read.name = Text(resource, &ITFResource2::get_Name, "a resource's name", server);
  const std::string of = " of the resource " + read.name;
  read.vext_path = Text(resource, &ITFResource2::get_VextPath, "the Vext Path" + of, server);
  read.dcom_address = Text(resource, &ITFResource2::get_DCOMAddress, "the DCOM address" + of, server);
  // The time stamp is a DATE and goes straight into the record, with no text conversion.
  ThrowIfFailed(resource->get_TimeStamp(&read.time_stamp), "cannot read the time stamp" + of, server);
  read.instance_name = Text(resource, &ITFResource2::get_InstanceName, "the instance name" + of, server);
  read.moniker = Text(resource, &ITFResource2::get_Moniker, "the moniker" + of, server);
  read.version = Text(resource, &ITFResource2::get_Version, "the version" + of, server);
  read.default_mark = Text(resource, &ITFResource2::get_Default, "the default mark" + of, server);
  read.dirty_flag = Text(resource, &ITFResource2::get_DirtyFlag, "the dirty flag" + of, server);
  return read;
}

tf::ComPtr<ITFConnections> ConnectionsOf(ITFResource2* resource, const std::string& resource_name,
                                         ITFEngineer2* server) {
  tf::ComPtr<ITFConnections> connections;
  ThrowIfFailed(resource->get_Connections(connections.Put()),
                "cannot reach the connections of the resource " + resource_name, server);
  return connections;
}

std::vector<tf::ComPtr<ITFConnection>> AllConnections(ITFConnections* connections, const std::string& resource_name,
                                                      ITFEngineer2* server) {
  const std::string what = "the connections of the resource " + resource_name;
  tf::ComPtr<IUnknown> handed_out;
  ThrowIfFailed(connections->_NewEnum(handed_out.Put()), "cannot list " + what, server);
  return Enumerated<ITFConnection>(handed_out.Get(), what, server);
}

ConnectionProperties ReadConnection(ITFConnection* connection, ITFEngineer2* server) {
  ConnectionProperties read;
  // get_Connection is the getter that yields the connection's name.
  read.name = Text(connection, &ITFConnection::get_Connection, "a connection's name", server);
  read.default_mark =
      Text(connection, &ITFConnection::get_Default, "the default mark of the connection " + read.name, server);
  return read;
}

tf::ComPtr<ITFConnection> FindConnection(ITFConnections* connections, const std::string& name,
                                         const std::string& resource_name, ITFEngineer2* server) {
  // The lookup by name drops blanks, so a name stored with blanks is found
  // only by looking at every connection; exactly the given name wins over
  // another that only the lookup's rules make equal.
  for (tf::ComPtr<ITFConnection>& connection : AllConnections(connections, resource_name, server)) {
    if (Text(connection.Get(), &ITFConnection::get_Connection, "a connection's name", server) == name) {
      return std::move(connection);
    }
  }
  // Reached only when no stored name equals `name` exactly; the collection's own lookup then
  // decides, with the same bad_alloc and E_POINTER handling as FindResource.
  tf::Variant key = tf::Variant::FromUtf8(name);
  if (key.Type() != VT_BSTR) throw std::bad_alloc();
  tf::ComPtr<ITFConnection> connection;
  const HRESULT status = connections->get_Item(*key, connection.Put());
  if (FAILED(status) || !connection) {
    ThrowStatus(FAILED(status) ? status : E_POINTER, "no connection " + name + " in the resource " + resource_name,
                server);
  }
  return connection;
}

}  // namespace tagfile
