// What a command on one resource's symbols or blocks names: FILE RESOURCE
// [NAME], and the resource it opens from them.
#pragma once

#include <cstddef>
#include <string>

#include "tfplatform/com/com_ptr.h"
#include "tfserver/tfserver.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"

namespace tagfile {

struct ResourceTarget {
  std::string path;
  std::string resource;  // as given, then as the server keeps it
  std::string name;      // the symbol or block; empty when the command names none
};

// From the command's first `positionals` arguments.
ResourceTarget ResourceTargetOf(const Invocation& call, std::size_t positionals);

// The resource named, found through the server's lookup; `target.resource`
// becomes the name the server keeps.
tf::ComPtr<ITFResource2> OpenTargetResource(ModuleSession& session, ResourceTarget& target);

// {"file", "resource"}: what every report of such a command starts with.
Json TargetDocument(const ResourceTarget& target);

}  // namespace tagfile
