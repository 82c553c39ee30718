/*
 * Gives each settings test its own registry file and trace folder inside a temporary folder, named
 * through environment variables. It then loads the host configuration module, lets it register
 * itself in that registry, and enters the apartment. TearDown undoes these steps in reverse order.
 * The helpers write machine registry texts and files under the folder.
 */
#include "tests/session/settings_fixture.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>

#include "tfplatform/activation/activation.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/registry/registry.h"

namespace tfs::settings_test {

namespace fs = std::filesystem;

void SettingsTest::SetUp() {
  // The trace folder must exist before tracing opens its log there.
  fs::create_directory(folder_ / "trace");
  ::setenv("TFSERVER_REGISTRY", (folder_ / "registry").c_str(), 1);
  ::setenv("TFSERVER_TRACE_DIR", (folder_ / "trace").c_str(), 1);

  // RTLD_NOW resolves every symbol at load, so an unresolvable module fails here rather than
  // later.
  module_ = ::dlopen(TF_HOSTCONFIG_MODULE_PATH, RTLD_NOW);
  ASSERT_NE(module_, nullptr) << ::dlerror();
  auto register_server = reinterpret_cast<HRESULT (*)()>(::dlsym(module_, "DllRegisterServer"));
  ASSERT_NE(register_server, nullptr);
  // Registration runs after the registry variable is set, so it lands in this test's registry
  // file.
  ASSERT_EQ(register_server(), S_OK);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
}

void SettingsTest::TearDown() {
  // Unused libraries are freed while the apartment is still up, and the module is closed only
  // after CoUninitialize.
  CoFreeUnusedLibraries();
  CoUninitialize();
  if (module_ != nullptr) ::dlclose(module_);
  ::unsetenv("TFSERVER_REGISTRY");
  ::unsetenv("TFSERVER_TRACE_DIR");
}

void SettingsTest::CreateMachineKey(const char* key) {
  tf::RegKey handle;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           handle.Put(), nullptr),
            ERROR_SUCCESS)
      << key;
}

void SettingsTest::SetMachineText(const char* key, const char* name, std::string_view value) {
  tf::RegKey handle;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           handle.Put(), nullptr),
            ERROR_SUCCESS)
      << key;
  const std::string data(value);
  // The size counts the terminating zero, as REG_SZ data carries it.
  ASSERT_EQ(RegSetValueEx(handle.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1)),
            ERROR_SUCCESS)
      << name;
}

fs::path SettingsTest::WriteFile(const fs::path& relative, std::string_view text) const {
  const fs::path path = folder_ / relative;
  fs::create_directories(path.parent_path());
  // Binary mode writes the text byte for byte, with no newline translation.
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return path;
}

}  // namespace tfs::settings_test
