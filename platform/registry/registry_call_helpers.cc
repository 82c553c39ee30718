/*
 * Implements the helpers shared by the registry functions: splitting a sub key path into checked
 * names, and copying names and value data into callers' buffers with the size rules of the
 * registry calls.
 */
#include "platform/registry/registry_call_helpers.h"

#include <cstring>

#include "tfplatform/com/text.h"

namespace tf::registry {

LONG AppendSubKey(LPCSTR sub_key, std::vector<std::string>& components) {
  std::string_view path = sub_key != nullptr ? std::string_view(sub_key) : std::string_view();
  if (path.ends_with('\\')) path.remove_suffix(1);
  // After one trailing "\" is dropped, an empty path adds no names. A path of "\" alone also ends
  // up empty here, and it is refused.
  if (path.empty()) return sub_key != nullptr && *sub_key == '\\' ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  while (true) {
    const std::size_t slash = path.find('\\');
    const std::string_view name = path.substr(0, slash);
    if (!IsValidKeyName(name) || Utf8Length(name) > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    // The depth check counts the names already in components, so a prefix the caller put there
    // counts toward kMaxKeyDepth.
    if (components.size() == kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    components.emplace_back(name);
    if (slash == std::string_view::npos) return ERROR_SUCCESS;
    path.remove_prefix(slash + 1);
  }
}

LONG CopyName(std::string_view name, LPSTR buffer, LPDWORD size) {
  const std::size_t needed = name.size() + 1;
  if (*size < needed) {
    *size = static_cast<DWORD>(needed);
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG CopyData(const Value& value, LPDWORD type, LPBYTE data, LPDWORD size) {
  const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ;
  // A REG_SZ of "ab" is stored as 2 bytes but needs 3, because its zero is added when it is
  // copied.
  const std::size_t needed = value.data.size() + (text ? 1 : 0);
  if (type != nullptr) *type = value.type;
  // With size null only the type is given back.
  if (size == nullptr) return ERROR_SUCCESS;
  if (data == nullptr) {
    *size = static_cast<DWORD>(needed);
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = static_cast<DWORD>(needed);
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, value.data.data(), value.data.size());
  if (text) data[value.data.size()] = 0;
  *size = static_cast<DWORD>(needed);
  return ERROR_SUCCESS;
}

}  // namespace tf::registry
