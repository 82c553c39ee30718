// The table of loaded modules, one per process, guarded by a lock that is
// never held while a module's code runs (dlopen runs its constructors, and
// its entry points may activate further classes).
//
// A module is unloaded only when its DllCanUnloadNow answered S_OK and no
// activation went into it since the question was asked: each call into
// DllGetClassObject counts a use, and an unloader that sees the count change
// keeps the module.
#include "platform/activation/loaded_modules.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "tfplatform/activation/activation.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/no_throw.h"

namespace tf::activation {
namespace {

struct Module {
  LPFNGETCLASSOBJECT get_class_object = nullptr;
  LPFNCANUNLOADNOW can_unload_now = nullptr;  // null: never unloaded
  unsigned busy = 0;                          // calls into the module under way, and unloaders asking it
  std::uint64_t uses = 0;                     // calls into DllGetClassObject so far
  bool main_thread_only = false;              // it serves a class of the threading model "Single"
};

struct Table {
  std::mutex mutex;
  std::map<void*, Module> modules;       // by handle
  std::map<std::string, void*> by_path;  // each path a module was loaded by
};

Table& TheTable() {
  // Never destroyed: modules stay loaded until the process ends.
  static Table* table = new Table;
  return *table;
}

// Forgets the paths of a module that is being unloaded.
void ForgetPaths(Table& table, void* handle) {
  for (auto it = table.by_path.begin(); it != table.by_path.end();)
    it = it->second == handle ? table.by_path.erase(it) : std::next(it);
}

// The loaded module of `path`, loading it when needed; marks it busy.
HRESULT Acquire(const std::string& path, bool main_thread_only, void*& handle, LPFNGETCLASSOBJECT& entry) {
  Table& table = TheTable();
  {
    std::lock_guard lock(table.mutex);
    if (const auto it = table.by_path.find(path); it != table.by_path.end()) {
      Module& module = table.modules.at(it->second);
      ++module.busy;
      ++module.uses;
      module.main_thread_only |= main_thread_only;
      handle = it->second;
      entry = module.get_class_object;
      return S_OK;
    }
  }
  // Only absolute paths: a relative one would be looked up in the library
  // search path or against the current folder.
  struct stat info;
  if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return CO_E_DLLNOTFOUND;
  void* loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (loaded == nullptr) return CO_E_ERRORINDLL;
  auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(loaded, "DllGetClassObject"));
  auto can_unload = reinterpret_cast<LPFNCANUNLOADNOW>(::dlsym(loaded, "DllCanUnloadNow"));
  if (get == nullptr) {
    ::dlclose(loaded);
    return CO_E_ERRORINDLL;
  }
  bool extra_reference = false;
  {
    std::lock_guard lock(table.mutex);
    // The same module may have been loaded meanwhile, or by another path:
    // dlopen then gave the same handle with one more reference.
    auto [it, inserted] = table.modules.try_emplace(loaded);
    extra_reference = !inserted;
    if (inserted) {
      it->second.get_class_object = get;
      it->second.can_unload_now = can_unload;
    }
    table.by_path[path] = loaded;
    ++it->second.busy;
    ++it->second.uses;
    it->second.main_thread_only |= main_thread_only;
    handle = loaded;
    entry = it->second.get_class_object;
  }
  if (extra_reference) ::dlclose(loaded);
  return S_OK;
}

void ReleaseBusy(void* handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  --table.modules.at(handle).busy;
}

}  // namespace

HRESULT GetClassObjectFromModule(const std::string& path, bool main_thread_only, REFCLSID clsid, REFIID riid,
                                 void** ppv) {
  void* handle = nullptr;
  LPFNGETCLASSOBJECT entry = nullptr;
  if (HRESULT hr = NoThrow([&] { return Acquire(path, main_thread_only, handle, entry); }); FAILED(hr)) return hr;
  const HRESULT hr = entry(clsid, riid, ppv);
  ReleaseBusy(handle);
  return hr;
}

}  // namespace tf::activation

// A module of a "Single" class runs on the main apartment's thread only, its
// DllCanUnloadNow included; other threads leave it alone.
extern "C" void CoFreeUnusedLibraries() {
  using tf::activation::Table;
  Table& table = tf::activation::TheTable();
  const bool main_thread = tf::apartment::IsMainSingleThreaded();
  struct Candidate {
    void* handle;
    LPFNCANUNLOADNOW can_unload_now;
    std::uint64_t uses;
  };
  std::vector<Candidate> candidates;
  try {
    std::lock_guard lock(table.mutex);
    candidates.reserve(table.modules.size());
    for (auto& [handle, module] : table.modules) {
      if (module.busy != 0 || module.can_unload_now == nullptr || (module.main_thread_only && !main_thread)) continue;
      ++module.busy;  // no other unloader takes it while it is asked
      candidates.push_back({handle, module.can_unload_now, module.uses});
    }
  } catch (const std::bad_alloc&) {
    return;  // nothing was marked: reserve comes first
  }
  for (const Candidate& candidate : candidates) {
    const bool unused = candidate.can_unload_now() == S_OK;
    bool unload = false;
    {
      std::lock_guard lock(table.mutex);
      auto it = table.modules.find(candidate.handle);
      const bool idle = --it->second.busy == 0 && it->second.uses == candidate.uses;
      if (unused && idle) {
        tf::activation::ForgetPaths(table, candidate.handle);
        table.modules.erase(it);
        unload = true;
      }
    }
    if (unload) ::dlclose(candidate.handle);
  }
}
