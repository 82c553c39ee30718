// resources and resource add|set|delete|default: the resources of a tag file
// through the server object's resources collection and resource objects.
// Commands that change the file write through the opened server object, each
// change an interface operation of its own, and close it.
#include <optional>
#include <string>
#include <vector>

#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/text/ascii.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/iso_date.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/resource_objects.h"
#include "tools/tagfile/resource_report.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// A resource without a controller program: its symbols are edited by hand.
constexpr const char* kSymbolicPath = "<Symbolic>";

// Puts ", " between the names, e.g. {"A", "B"} gives "A, B"; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Reads the name and default mark of each connection of the resource, in the enumerator's order.
// `name` only goes into error messages, and any failed call throws a ToolError.
std::vector<ConnectionProperties> ConnectionList(ITFResource2* resource, const std::string& name,
                                                 ITFEngineer2* server) {
  tf::ComPtr<ITFConnections> connections = ConnectionsOf(resource, name, server);
  std::vector<ConnectionProperties> listed;
  for (const tf::ComPtr<ITFConnection>& connection : AllConnections(connections.Get(), name, server)) {
    listed.push_back(ReadConnection(connection.Get(), server));
  }
  return listed;
}

// The asked-for connections that the resource does not have. Each connection
// present stands for one name asked for: the one written exactly so, else one
// equal without regard to ASCII case (as the tag file compares its keys), so
// that a name asked for twice is missing once.
std::vector<std::string> MissingConnections(const std::vector<std::string>& asked,
                                            const std::vector<ConnectionProperties>& present) {
  // Marks the present connections already matched, so that each answers at most one asked name.
  std::vector<bool> taken(present.size(), false);
  // Claims the first unclaimed present connection equal to `name`, exactly or ignoring ASCII case,
  // and says whether one was found.
  const auto take = [&](const std::string& name, bool exact) {
    for (std::size_t i = 0; i < present.size(); ++i) {
      const bool equal = exact ? present[i].name == name : tf::text::EqualsIgnoringAsciiCase(present[i].name, name);
      if (!taken[i] && equal) {
        taken[i] = true;
        return true;
      }
    }
    return false;
  };
  std::vector<std::string> missing;
  std::vector<const std::string*> inexact;
  // Exact matches are claimed first, so a case-insensitive match cannot take a connection another
  // name spells exactly. E.g. asked {"abc", "ABC"}, present {"ABC"}: "ABC" claims it here, and
  // "abc" is the one reported missing.
  for (const std::string& name : asked) {
    if (!take(name, true)) inexact.push_back(&name);
  }
  // Only the names without an exact match are tried again, this time ignoring ASCII case, against
  // the connections still unclaimed.
  for (const std::string* name : inexact) {
    if (!take(*name, false)) missing.push_back(*name);
  }
  return missing;
}

// One property that `resource set` writes.
struct TextChange {
  // The command-line option whose value is written.
  const char* option;
  const char* label;     // in messages
  const char* json_key;  // in the "changed" list
  // The setter of ITFResource2 that receives the value as a BSTR.
  HRESULT (ITFResource2::*put)(BSTR);
};

// The order here is the order the writes are made, and the order of the "set before it" and
// "changed" lists.
constexpr TextChange kTextChanges[] = {
    {"--vext-path", "Vext Path", "vextPath", &ITFResource2::put_VextPath},
    {"--dcom-address", "DCOM address", "dcomAddress", &ITFResource2::put_DCOMAddress},
    {"--instance", "instance name", "instanceName", &ITFResource2::put_InstanceName},
    {"--moniker", "moniker", "moniker", &ITFResource2::put_Moniker},
    {"--version", "version", "version", &ITFResource2::put_Version},
};

}  // namespace

// Takes only the file argument. All properties are copied while the file is open, and the output
// is made from those copies after it is closed.
int RunResources(const Invocation& call) {
  const std::string& path = FileArgument(call);
  ModuleSession session(call.module_path);
  session.Open(path);
  ITFEngineer2* server = session.Engineer();
  std::vector<ResourceProperties> listed;
  {
    // The block ends the collection and resource pointers before the session closes, so every
    // interface is released first.
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
    for (const tf::ComPtr<ITFResource2>& resource : AllResources(resources.Get(), server)) {
      listed.push_back(ReadProperties(resource.Get(), server));
    }
  }
  // Close, not CloseAfterWriting: listing changes nothing in the file.
  session.Close();

  if (call.json) {
    Json array = Json::array();
    for (const ResourceProperties& resource : listed) array.push_back(ResourceJson(resource));
    call.out << JsonText({{"file", path}, {"resources", std::move(array)}});
    return 0;
  }
  // A header with the count, then each resource block after an empty line.
  call.out << "File: " << PlainText(path) << "\nResources: " << listed.size() << '\n';
  for (const ResourceProperties& resource : listed) {
    call.out << '\n';
    PrintResource(call.out, resource);
  }
  return 0;
}

// Takes exactly two positionals, the file and the new resource's name; the connections come from
// each --connection given.
int RunResourceAdd(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  const std::vector<std::string> asked = call.args.Values("--connection");
  ModuleSession session(call.module_path);
  session.Open(path);
  ITFEngineer2* server = session.Engineer();

  ResourceProperties added;
  std::vector<ConnectionProperties> connections;
  // A failure that comes after the resource exists is kept here rather than thrown. The file is
  // still written and the output made, and the failure is thrown at the end.
  std::optional<ToolError> failure;
  {
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
    // The collection adds the connections and makes the first the default.
    tf::Variant connection_list;
    // Without --connection the variant stays default-constructed and Add receives no list.
    if (!asked.empty()) connection_list = StringArrayVariant(asked);
    tf::ComPtr<ITFResource2> resource;
    // Unset options become "<Symbolic>" for the Vext Path and empty text for the DCOM address and
    // instance name.
    const HRESULT status = resources->Add(
        BstrFromUtf8(name).Get(), BstrFromUtf8(call.args.Value("--vext-path").value_or(kSymbolicPath)).Get(),
        BstrFromUtf8(call.args.Value("--dcom-address").value_or("")).Get(),
        BstrFromUtf8(call.args.Value("--instance").value_or("")).Get(), *connection_list, resource.Put());
    // Whether a resource came back decides whether it was made, not the status. A success without
    // a resource is reported as E_POINTER.
    if (!resource) {
      ThrowStatus(FAILED(status) ? status : E_POINTER, "cannot add the resource " + name + " to " + path, server);
    }
    added = ReadProperties(resource.Get(), server);
    // The connections are read under the name the file stored, which can differ from the one
    // given.
    connections = ConnectionList(resource.Get(), added.name, server);
    // The resource was made; a failure now concerns its connections.
    const std::string made = "added the resource " + added.name + " to " + path;
    // A failing status with a resource in hand means the resource stands but its connections do
    // not. Otherwise the asked names are checked one by one against what was stored.
    if (FAILED(status)) {
      failure = StatusError(status, made + " without its connections", server);
    } else if (std::vector<std::string> missing = MissingConnections(asked, connections); !missing.empty()) {
      failure = ToolError(made + " without the connections " + Joined(missing) +
                          " (given twice, or refused by the tag file)");
    }
  }
  // Written even when a failure is held, so the resource that was made is kept in the file.
  session.CloseAfterWriting(path);

  if (call.json) {
    Json resource = ResourceJson(added);
    Json listed = Json::array();
    for (const ConnectionProperties& connection : connections) listed.push_back(ConnectionJson(connection));
    resource["connections"] = std::move(listed);
    Json document = {{"file", path}, {"added", std::move(resource)}};
    // The error goes into the same document as the resource, and the failure is marked as already
    // written into a JSON document before it is thrown.
    if (failure) {
      document["error"] = ErrorJson(failure->what(), failure->Status());
      failure->SetInJsonDocument();
    }
    call.out << JsonText(document);
  } else {
    call.out << "added the resource " << PlainText(added.name) << " to " << PlainText(path);
    // When the file stored a different name than the one typed, both are shown.
    if (added.name != name) call.out << " (the name given was '" << PlainText(name) << "')";
    call.out << "\n\n";
    PrintResource(call.out, added);
    if (!connections.empty()) {
      call.out << '\n';
      PrintConnections(call.out, connections);
    }
  }
  // Thrown only after the file is written and the output made, so the command ends with the
  // failure's status but reports what it did.
  if (failure) throw *failure;
  return 0;
}

// Every option is checked before the file is opened, so a bad --timestamp or an empty request
// fails without loading the module.
int RunResourceSet(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  std::optional<DATE> time_stamp;
  if (std::optional<std::string> text = call.args.Value("--timestamp")) time_stamp = ParseIsoDate(*text);
  const bool dirty = call.args.Has("--dirty");
  bool any = time_stamp.has_value() || dirty;
  // Any one text option given is enough; once `any` is true the remaining options are not looked
  // up.
  for (const TextChange& change : kTextChanges) any = any || call.args.Value(change.option).has_value();
  if (!any) ThrowUsage("nothing to set: name at least one property (tagfile resource set --help lists them)");

  ModuleSession session(call.module_path);
  session.Open(path);
  ITFEngineer2* server = session.Engineer();
  ResourceProperties changed;
  Json changed_keys = Json::array();
  {
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
    tf::ComPtr<ITFResource2> resource = FindResource(resources.Get(), name, path, server);
    std::vector<std::string> done;
    // Turns a failed write into an error that names the properties already written, e.g. "cannot
    // set the moniker of the resource R (set before it: Vext Path, DCOM address)". A successful
    // write adds its label and JSON key to the lists.
    const auto check = [&](HRESULT status, const char* label, const char* json_key) {
      if (FAILED(status)) {
        const std::string before = done.empty() ? "" : " (set before it: " + Joined(done) + ")";
        ThrowStatus(status, "cannot set the " + std::string(label) + " of the resource " + name + before, server);
      }
      done.emplace_back(label);
      changed_keys.push_back(json_key);
    };
    // Only the options given are written, each through its setter and in the table's order.
    for (const TextChange& change : kTextChanges) {
      if (std::optional<std::string> value = call.args.Value(change.option)) {
        check((resource.Get()->*change.put)(BstrFromUtf8(*value).Get()), change.label, change.json_key);
      }
    }
    // The moniker names the engine by its host and instance: it follows them
    // unless it is given itself.
    const bool engine_moved = call.args.Value("--dcom-address") || call.args.Value("--instance");
    // The DCOM address and instance name are read back after they were written, so the generated
    // moniker matches what the file now holds. E.g. --instance X alone makes a moniker from the
    // stored address and X. An explicit --moniker skips this.
    if (engine_moved && !call.args.Value("--moniker")) {
      const ResourceProperties now = ReadProperties(resource.Get(), server);
      tf::Bstr moniker;
      ThrowIfFailed(resources->GenerateMoniker(BstrFromUtf8(now.dcom_address).Get(),
                                               BstrFromUtf8(now.instance_name).Get(), moniker.Put()),
                    "cannot make the moniker of the resource " + name, server);
      check(resource->put_Moniker(moniker.Get()), "moniker", "moniker");
    }
    // The time stamp and dirty flag are written after the text properties.
    if (time_stamp) check(resource->put_TimeStamp(*time_stamp), "time stamp", "timeStamp");
    // --dirty can only set the flag to "True"; nothing here clears it.
    if (dirty) check(resource->put_DirtyFlag(BstrFromUtf8("True").Get()), "dirty flag", "dirtyFlag");
    // Read back so that the output shows the values as stored, not as typed.
    changed = ReadProperties(resource.Get(), server);
  }
  // Reached only when every write succeeded, since each failed check throws out of the block
  // above.
  session.CloseAfterWriting(path);

  if (call.json) {
    call.out << JsonText({{"file", path}, {"changed", std::move(changed_keys)}, {"resource", ResourceJson(changed)}});
  } else {
    call.out << "changed the resource " << PlainText(changed.name) << " of " << PlainText(path) << "\n\n";
    PrintResource(call.out, changed);
  }
  return 0;
}

// Takes the file and the resource name. The resource's stored name is read before Delete and used
// in the message and the output.
int RunResourceDelete(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  ModuleSession session(call.module_path);
  session.Open(path);
  ITFEngineer2* server = session.Engineer();
  std::string deleted;
  {
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
    tf::ComPtr<ITFResource2> resource = FindResource(resources.Get(), name, path, server);
    deleted = ReadProperties(resource.Get(), server).name;
    ThrowIfFailed(resource->Delete(), "cannot delete the resource " + deleted + " from " + path, server);
  }
  session.CloseAfterWriting(path);
  if (call.json) {
    call.out << JsonText({{"file", path}, {"deleted", deleted}});
  } else {
    call.out << "deleted the resource " << PlainText(deleted) << " from " << PlainText(path) << '\n';
  }
  return 0;
}

// Takes the file and the resource name, and makes that resource the file's default by writing its
// stored name into its default property.
int RunResourceDefault(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  ModuleSession session(call.module_path);
  session.Open(path);
  ITFEngineer2* server = session.Engineer();
  std::string chosen;
  {
    tf::ComPtr<ITFResources2> resources = ResourcesOf(server);
    tf::ComPtr<ITFResource2> resource = FindResource(resources.Get(), name, path, server);
    // The stored name, not the typed one, is what put_Default receives and what the output shows.
    chosen = ReadProperties(resource.Get(), server).name;
    // The value names the resource that becomes the default: its own name.
    ThrowIfFailed(resource->put_Default(BstrFromUtf8(chosen).Get()),
                  "cannot make " + chosen + " the default resource of " + path, server);
  }
  session.CloseAfterWriting(path);
  if (call.json) {
    call.out << JsonText({{"file", path}, {"default", chosen}});
  } else {
    // Unlike add, this prints one line and no resource block.
    call.out << PlainText(chosen) << " is the default resource of " << PlainText(path) << '\n';
  }
  return 0;
}

}  // namespace tagfile
