// register: runs the self-registration of component modules, so that their
// classes and file types land in the registry named by TFSERVER_REGISTRY (or
// the machine's). The host's configuration module registers the class that
// reads distrconfig.dcf.
#include <dlfcn.h>

#include <memory>
#include <string>

#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

struct ModuleCloser {
  void operator()(void* module) const { ::dlclose(module); }
};

void RegisterModule(const std::string& path) {
  // A path without a slash would make dlopen search the library folders; the
  // module named on the command line is the one meant.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  std::unique_ptr<void, ModuleCloser> module(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!module) throw ToolError("cannot load " + path + ": " + ::dlerror());
  auto registerServer = reinterpret_cast<HRESULT (*)()>(::dlsym(module.get(), "DllRegisterServer"));
  if (registerServer == nullptr) throw ToolError("cannot register " + path + ": the module has no DllRegisterServer");
  ThrowIfFailed(registerServer(), "cannot register " + path);
}

}  // namespace

int RunRegister(const Invocation& call) {
  FileArgument(call, 1, call.args.Positionals().size());
  JsonWriter json;
  json.BeginObject().Key("registered").BeginArray();
  for (const std::string& path : call.args.Positionals()) {
    RegisterModule(path);
    if (call.json) {
      json.String(path);
    } else {
      call.out << "registered " << path << '\n';
    }
  }
  if (call.json) call.out << json.EndArray().EndObject().Text();
  return 0;
}

}  // namespace tagfile
