// register: runs the self-registration of component modules, so that their
// classes and file types land in the registry named by TFSERVER_REGISTRY (or
// the machine's). The host's configuration module registers the class that
// reads distrconfig.dcf.
#include <dlfcn.h>

#include <memory>
#include <string>

#include "tfplatform/registry/registry_file.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/status_names.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

struct ModuleCloser {
  void operator()(void* module) const { ::dlclose(module); }
};

// Why a module's registration may have failed, as far as the registry file
// tells it; empty when the file can be read and written.
std::string RegistryTrouble() {
  const tf::RegistryFileReport report = tf::CheckRegistryFile();
  const std::string file = "the registry file " + report.path;
  if (report.read_status == ERROR_BADDB) {
    const std::string where = report.line > 0 ? "line " + std::to_string(report.line) + ": " : std::string();
    return file + " does not parse (ERROR_BADDB): " + where + report.problem + "; mend it by hand";
  }
  if (report.read_status != ERROR_SUCCESS) return file + " cannot be read (" + Win32ErrorName(report.read_status) + ")";
  if (report.write_status == ERROR_CANTWRITE)
    return file + " cannot be written (ERROR_CANTWRITE): neither its folder nor the folder's parent exists";
  if (report.write_status != ERROR_SUCCESS)
    return file + " cannot be written (" + Win32ErrorName(report.write_status) + ")";
  return {};
}

void RegisterModule(const std::string& path) {
  // A path without a slash would make dlopen search the library folders; the
  // module named on the command line is the one meant.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  std::unique_ptr<void, ModuleCloser> module(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!module) throw ToolError("cannot load " + path + ": " + ::dlerror());
  auto register_server = reinterpret_cast<HRESULT (*)()>(::dlsym(module.get(), "DllRegisterServer"));
  if (register_server == nullptr) throw ToolError("cannot register " + path + ": the module has no DllRegisterServer");
  const HRESULT status = register_server();
  if (SUCCEEDED(status)) return;
  // The module answers with a status alone; the registry file usually tells
  // why it could not write its entries.
  std::string message = "cannot register " + path + ": " + DescribeStatus(status);
  if (const std::string trouble = RegistryTrouble(); !trouble.empty()) message += ": " + trouble;
  throw ToolError(message);
}

}  // namespace

int RunRegister(const Invocation& call) {
  FileArgument(call, 1, call.args.Positionals().size());
  Json registered = Json::array();
  for (const std::string& path : call.args.Positionals()) {
    try {
      RegisterModule(path);
    } catch (ToolError& failure) {
      // The modules registered before the failure and the failure in one
      // document.
      if (call.json) {
        call.out << JsonText(
            {{"registered", std::move(registered)}, {"error", ErrorJson(failure.what(), failure.Status())}});
        failure.SetInJsonDocument();
      }
      throw;
    }
    if (call.json) {
      registered.push_back(path);
    } else {
      call.out << "registered " << PlainText(path) << '\n';
    }
  }
  if (call.json) call.out << JsonText({{"registered", std::move(registered)}});
  return 0;
}

}  // namespace tagfile
