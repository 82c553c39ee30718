/*
 * Creates one tag-file server object and drives its tag file. ModulePath chooses the module file,
 * ApartmentScope pairs CoInitialize with CoUninitialize, and LoadedModule dlopens a module and
 * resolves its two exports. ModuleSession asks the registry for the class object first and loads
 * the module file only when the class is not registered. It then holds the three interfaces and an
 * open_ flag, so that Close, including the one in the destructor, calls the server only while a
 * file is open. Members are built in declaration order, so the apartment is entered before the
 * module loads or any object exists.
 */
#include "tools/tagfile/module_session.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "tfplatform/activation/activation.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/unique_bstr.h"
#include "tools/tagfile/companion_file.h"
#include "tools/tagfile/path_trouble.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace fs = std::filesystem;

std::string ModulePath(const std::string& override) {
  // A given override is returned as it is, without checking that the file exists; a missing file
  // is reported later by dlopen.
  if (!override.empty()) return override;
#ifdef TAGFILE_INSTALLED_MODULE
  const std::string installed = TAGFILE_INSTALLED_MODULE;
#else
  const std::string installed;
#endif
#ifdef TAGFILE_BUILT_MODULE
  const std::string built = TAGFILE_BUILT_MODULE;
#else
  const std::string built;
#endif
  return CompanionFile("ovtagsrv.so", installed, built);
}

ApartmentScope::ApartmentScope() {
  const HRESULT status = CoInitialize(nullptr);
  ThrowIfFailed(status, "cannot enter an apartment");
}

ApartmentScope::~ApartmentScope() { CoUninitialize(); }

void LoadedModule::Load(const std::string& path) {
  // An absolute path, so that dlopen never searches the library path for it.
  std::error_code error;
  const std::string absolute = fs::absolute(path, error).string();
  // When fs::absolute fails, the path is passed on as given. RTLD_NOW resolves every symbol at
  // load time, so a module with unresolved dependencies fails here rather than at its first call.
  handle_ = ::dlopen(error ? path.c_str() : absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = ::dlerror();
    throw ToolError("cannot load the module " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
  }
  get_class_object_ = reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(handle_, "DllGetClassObject"));
  // DllCanUnloadNow is optional: without it the destructor never calls dlclose.
  can_unload_now_ = reinterpret_cast<LPFNCANUNLOADNOW>(::dlsym(handle_, "DllCanUnloadNow"));
  if (get_class_object_ == nullptr) throw ToolError("the module " + path + " does not export DllGetClassObject");
}

LoadedModule::~LoadedModule() {
  if (handle_ == nullptr) return;
  // A module that still has live objects stays loaded until the process ends.
  if (can_unload_now_ != nullptr && can_unload_now_() == S_OK) ::dlclose(handle_);
}

ModuleSession::ModuleSession(const std::string& module_override) {
  tf::ComPtr<IClassFactory> factory;
  // Starting at REGDB_E_CLASSNOTREG sends a given override straight to the module file and skips
  // the registry.
  HRESULT status = REGDB_E_CLASSNOTREG;
  if (module_override.empty()) {
    status = CoGetClassObject(CLSID_TagFileServer, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.PutVoid());
    if (SUCCEEDED(status)) source_ = "registered class";
  }
  // Only a not-registered answer falls back to the file; any other registry failure reaches the
  // check below and is thrown.
  if (status == REGDB_E_CLASSNOTREG) {
    const std::string path = ModulePath(module_override);
    module_.Load(path);
    // Load throws unless DllGetClassObject was found, so this pointer is non-null here.
    status = module_.GetClassObject()(CLSID_TagFileServer, IID_IClassFactory, factory.PutVoid());
    source_ = path;
  }
  ThrowIfFailed(status, "cannot get the class object of the tag-file server");
  ThrowIfFailed(factory->CreateInstance(nullptr, IID_ITFEngineer2, engineer_.PutVoid()),
                "cannot create a tag-file server object");
  ThrowIfFailed(engineer_.As(name_space_), "the server object offers no INSInfo2", engineer_.Get());
  ThrowIfFailed(engineer_.As(update_), "the server object offers no IUpdate2", engineer_.Get());
}

ModuleSession::~ModuleSession() {
  // The status of Close is dropped here; a caller that must see it uses CloseAfterWriting.
  Close();
  update_.Reset();
  name_space_.Reset();
  engineer_.Reset();
}

void ModuleSession::SetTagFile(const std::string& path) {
  tf::Bstr text = tf::Bstr::FromUtf8(path);
  if (text.IsNull()) throw std::bad_alloc();
  ThrowIfFailed(engineer_->put_TagFile(text.Get()), "cannot set the tag file " + path, engineer_.Get());
}

void ModuleSession::Open(const std::string& path) {
  SetTagFile(path);
  HRESULT status;
  {
    // The display's scope ends when Open returns, so its line is erased before any error below is
    // thrown and printed.
    ProgressDisplay progress("opening " + path);
    status = engineer_->Open();
  }
  if (FAILED(status)) {
    // The path names the common causes in the user's words; the server's own
    // account is for the others.
    const std::string trouble = PathTrouble(path);
    // When a cause is found, the message names it and leaves out the server's own error
    // information.
    if (!trouble.empty()) ThrowStatus(status, "cannot open " + path + ": " + trouble);
    ThrowStatus(status, "cannot open " + path, engineer_.Get());
  }
  // Set only on success, so after a failed Open, Close does nothing.
  open_ = true;
}

void ModuleSession::Create(const std::string& path) {
  SetTagFile(path);
  ThrowIfFailed(engineer_->Create(), "cannot create " + path, engineer_.Get());
  open_ = true;
}

HRESULT ModuleSession::Close() {
  if (!open_) return S_OK;
  // Cleared before the call, so after a failing Close the destructor does not close again.
  open_ = false;
  return engineer_->Close();
}

void ModuleSession::CloseAfterWriting(const std::string& path) {
  ThrowIfFailed(Close(), "cannot close " + path, engineer_.Get());
}

}  // namespace tagfile
