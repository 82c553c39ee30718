/*
 * Reads which resource a command works on and opens it. The target comes from the command line:
 * the file, the resource name and, when three positionals are wanted, a further name.
 * OpenTargetResource looks the resource up in an open session and replaces the typed name with the
 * one the file stores. Any later TargetDocument output therefore uses the file's spelling.
 */
#include "tools/tagfile/resource_target.h"

#include "tfplatform/com/unique_bstr.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {

ResourceTarget ResourceTargetOf(const Invocation& call, std::size_t positionals) {
  ResourceTarget target;
  target.path = FileArgument(call, positionals, positionals);
  target.resource = call.args.Positionals()[1];
  // The third positional is read only when the command takes three; otherwise `name` stays as
  // default-constructed.
  if (positionals > 2) target.name = call.args.Positionals()[2];
  return target;
}

tf::ComPtr<ITFResource2> OpenTargetResource(ModuleSession& session, ResourceTarget& target) {
  ITFEngineer2* server = session.Engineer();
  tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
  tf::ComPtr<ITFResource2> resource = FindResource(resources.Get(), target.resource, target.path, server);
  tf::Bstr name;
  ThrowIfFailed(resource->get_Name(name.Put()), "cannot read the name of the resource " + target.resource, server);
  // The stored name overwrites the typed one, so messages and TargetDocument after this call show
  // the name as the file holds it.
  target.resource = name.ToUtf8();
  return resource;
}

Json TargetDocument(const ResourceTarget& target) { return {{"file", target.path}, {"resource", target.resource}}; }

}  // namespace tagfile
