// One server object of the module, made the way a host makes it: the class
// object of the server class (through the registry when the class is
// registered there, else from the module file loaded by path), then
// IClassFactory::CreateInstance, then its faces ITFEngineer2, INSInfo2 and
// IUpdate2. The thread is in a single-threaded apartment for the session's
// life; the server object goes before the apartment, the module after it.
#pragma once

#include <string>

#include "tfplatform/activation/activation.h"
#include "tfplatform/com/com_ptr.h"
#include "tfserver/tfserver.h"

namespace tagfile {

// The module file used when the server class is not registered: `override`
// when given, else ovtagsrv.so beside the executable, else the one built in
// this build tree.
std::string ModulePath(const std::string& override);

// CoInitialize for the life of the object.
class ApartmentScope {
 public:
  ApartmentScope();
  ~ApartmentScope();
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;
};

// A module loaded with dlopen, closed only when its DllCanUnloadNow allows.
class LoadedModule {
 public:
  LoadedModule() = default;
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // Throws a ToolError when the file cannot be loaded or lacks the exports.
  void Load(const std::string& path);
  LPFNGETCLASSOBJECT GetClassObject() const { return get_class_object_; }

 private:
  void* handle_ = nullptr;
  LPFNGETCLASSOBJECT get_class_object_ = nullptr;
  LPFNCANUNLOADNOW can_unload_now_ = nullptr;
};

class ModuleSession {
 public:
  // `moduleOverride`: the --module path; empty to use the registered class or
  // the default module file.
  explicit ModuleSession(const std::string& module_override);
  ~ModuleSession();
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // Where the class object came from: "registered class" or the module path.
  const std::string& Source() const { return source_; }

  // Sets TagFile, then Open or Create; throws "cannot open FILE: <status>".
  void Open(const std::string& path);
  void Create(const std::string& path);
  // Close; the server object stays. The status of Close (S_OK when the file
  // was not open).
  HRESULT Close();
  // Close after writing, throwing a failing Close as "cannot close PATH":
  // the writes were committed by their operations, but the file may not be
  // as the server object left it.
  void CloseAfterWriting(const std::string& path);

  ITFEngineer2* Engineer() const { return engineer_.Get(); }
  INSInfo2* NameSpace() const { return name_space_.Get(); }
  IUpdate2* Update() const { return update_.Get(); }

 private:
  void SetTagFile(const std::string& path);

  ApartmentScope apartment_;
  LoadedModule module_;
  std::string source_;
  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<INSInfo2> name_space_;
  tf::ComPtr<IUpdate2> update_;
  bool open_ = false;
};

}  // namespace tagfile
