// Self-registration of the host's configuration class.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "platform/host/host_config_module.h"
#include "tfplatform/host/configuration.h"
#include "tfplatform/registry/registry.h"

namespace {

// Written as the default value of the class key and of both ProgID keys.
constexpr const char kClassName[] = "Distribution configuration";

std::string ClassKey() { return "CLSID\\" + tf::GuidToString(CLSID_DistributionConfiguration); }

// The absolute path of this module as the dynamic loader has it.
bool ModulePath(std::string& path) {
  Dl_info info{};
  // dladdr on a function exported by this module finds the file the loader mapped it from.
  // realpath then makes that path absolute, so InprocServer32 does not depend on the working
  // directory.
  if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || info.dli_fname == nullptr) return false;
  char resolved[PATH_MAX];
  if (::realpath(info.dli_fname, resolved) == nullptr) return false;
  path = resolved;
  return true;
}

// Sets a text value of HKEY_CLASSES_ROOT\<key> (null name: the default value),
// creating the key.
bool SetText(const std::string& key, const char* name, const std::string& value) {
  tf::RegKey handle;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                     handle.Put(), nullptr) != ERROR_SUCCESS)
    return false;
  // The size counts the terminating zero, which REG_SZ data carries.
  return RegSetValueEx(handle.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// The default value of HKEY_CLASSES_ROOT\<key>, or empty.
std::string DefaultText(const std::string& key) {
  tf::RegKey handle;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, handle.Put()) != ERROR_SUCCESS) return {};
  DWORD size = 0;
  DWORD type = REG_NONE;
  // The first query passes null data and so only asks for the size. A missing, non-text or empty
  // default value gives an empty result.
  if (RegQueryValueEx(handle.Get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
      size == 0)
    return {};
  std::string text(size, '\0');
  if (RegQueryValueEx(handle.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  // The stored data may or may not end in a zero. The text is cut at the first zero, or else kept
  // at the size the second query returned.
  text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
  return text;
}

bool DeleteTree(const std::string& key) {
  const LONG status = RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str());
  // A key that is already gone counts as removed, so unregistering twice still answers S_OK.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace

HRESULT DllRegisterServer() {
  try {
    std::string module;
    if (!ModulePath(module)) return SELFREG_E_CLASS;
    const std::string clsid = tf::GuidToString(CLSID_DistributionConfiguration);
    const std::string progid = kDistributionConfigurationProgId;
    const std::string versioned = kDistributionConfigurationProgIdVersioned;
    const std::string key = ClassKey();
    // The writes run in order and && stops them at the first failure, which answers
    // SELFREG_E_CLASS. The version-independent ProgID names the versioned one through CurVer, and
    // the extension key names the version-independent ProgID.
    const bool written = SetText(key, nullptr, kClassName) && SetText(key + "\\ProgID", nullptr, versioned) &&
                         SetText(key + "\\VersionIndependentProgID", nullptr, progid) &&
                         SetText(key + "\\InprocServer32", nullptr, module) &&
                         SetText(key + "\\InprocServer32", "ThreadingModel", "Single") &&
                         SetText(versioned, nullptr, kClassName) && SetText(versioned + "\\CLSID", nullptr, clsid) &&
                         SetText(progid, nullptr, kClassName) && SetText(progid + "\\CLSID", nullptr, clsid) &&
                         SetText(progid + "\\CurVer", nullptr, versioned) &&
                         SetText(kDistributionConfigurationExtension, nullptr, progid);
    return written ? S_OK : SELFREG_E_CLASS;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

HRESULT DllUnregisterServer() {
  try {
    const std::string progid = kDistributionConfigurationProgId;
    const std::string versioned = kDistributionConfigurationProgIdVersioned;
    bool removed = true;
    const std::string extension_class = DefaultText(kDistributionConfigurationExtension);
    // The extension key is deleted only while its default value names one of this class's ProgIDs,
    // so a .dcf association taken over by another class stays.
    if (extension_class == progid || extension_class == versioned)
      removed = DeleteTree(kDistributionConfigurationExtension);
    // Each DeleteTree is called before it is combined with the earlier result, so a failure does
    // not skip the later deletions. The answer is S_OK only when every deletion succeeded.
    removed = DeleteTree(progid) && removed;
    removed = DeleteTree(versioned) && removed;
    removed = DeleteTree(ClassKey()) && removed;
    return removed ? S_OK : SELFREG_E_CLASS;
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}
