#include "platform/activation/class_keys.h"

#include <strings.h>

#include <algorithm>

#include "tfplatform/registry/registry.h"

namespace tf::activation {
namespace {

// A name that stands for one key: not empty, and without the key separator
// or control characters, so that text read from outside never reaches
// another key than the one it names.
bool IsKeyName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// A text value of HKEY_CLASSES_ROOT\<key_path> (null name: the default value).
bool ReadText(const std::string& key_path, const char* value_name, std::string& text) {
  RegKey key;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueEx(key.Get(), value_name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::string buffer;
  LONG status = ERROR_MORE_DATA;
  // Another process may grow the value between the two reads.
  for (int attempt = 0; attempt < 4 && status == ERROR_MORE_DATA; ++attempt) {
    buffer.resize(size + 1);
    size = static_cast<DWORD>(buffer.size());
    status = RegQueryValueEx(key.Get(), value_name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  }
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  buffer.resize(std::min<std::size_t>(size, buffer.size()));
  text.assign(buffer.c_str());  // up to the first zero
  return true;
}

ThreadingModel ParseThreadingModel(const std::string& text) {
  if (::strcasecmp(text.c_str(), "Apartment") == 0) return ThreadingModel::kApartment;
  if (::strcasecmp(text.c_str(), "Free") == 0) return ThreadingModel::kFree;
  if (::strcasecmp(text.c_str(), "Both") == 0) return ThreadingModel::kBoth;
  if (::strcasecmp(text.c_str(), "Neutral") == 0) return ThreadingModel::kNeutral;
  return ThreadingModel::kSingle;
}

std::string ClassKey(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

}  // namespace

HRESULT ReadInprocServer(REFCLSID clsid, InprocServer& server) {
  const std::string key = ClassKey(clsid) + "\\InprocServer32";
  if (!ReadText(key, nullptr, server.path) || server.path.empty()) return REGDB_E_CLASSNOTREG;
  std::string model;
  server.threading = ReadText(key, "ThreadingModel", model) ? ParseThreadingModel(model) : ThreadingModel::kSingle;
  return S_OK;
}

HRESULT ReadClassOfProgId(std::string_view prog_id, CLSID& clsid) {
  // A ProgID's CurVer names the current version's ProgID; a few steps are
  // allowed, and a loop ends there.
  std::string name(prog_id);
  for (int step = 0; step < 8; ++step) {
    if (!IsKeyName(name)) return CO_E_CLASSSTRING;
    std::string text;
    if (ReadText(name + "\\CLSID", nullptr, text)) return GuidFromString(text, clsid) ? S_OK : CO_E_CLASSSTRING;
    if (!ReadText(name + "\\CurVer", nullptr, text)) return CO_E_CLASSSTRING;
    name = std::move(text);
  }
  return CO_E_CLASSSTRING;
}

HRESULT ReadProgIdOfClass(REFCLSID clsid, std::string& prog_id) {
  if (!ReadText(ClassKey(clsid) + "\\ProgID", nullptr, prog_id) || prog_id.empty()) return REGDB_E_CLASSNOTREG;
  return S_OK;
}

HRESULT ReadClassOfExtension(std::string_view extension, CLSID& clsid) {
  if (extension.size() < 2 || extension.front() != '.' || !IsKeyName(extension)) return MK_E_INVALIDEXTENSION;
  std::string prog_id;
  if (!ReadText(std::string(extension), nullptr, prog_id)) return MK_E_INVALIDEXTENSION;
  return SUCCEEDED(ReadClassOfProgId(prog_id, clsid)) ? S_OK : MK_E_INVALIDEXTENSION;
}

}  // namespace tf::activation
