// The registry functions on values: query, set, delete, enumerate.
#include <iterator>

#include "platform/registry/registry_call_helpers.h"
#include "platform/registry/registry_handles.h"
#include "platform/registry/registry_store.h"
#include "tfplatform/com/text.h"

using tf::registry::FindKey;
using tf::registry::FoldName;
using tf::registry::Guarded;
using tf::registry::HasAccess;
using tf::registry::KeyRecord;
using tf::registry::Snapshot;
using tf::registry::Tree;
using tf::registry::Value;
using tf::registry::ValueName;

extern "C" {

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData) {
  // These argument checks run before the handle is looked up, so a bad argument is reported ahead
  // of a bad handle.
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!HasAccess(*key, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    // The read works on a snapshot, and the key is looked up in that snapshot's tree by the folded
    // path stored with the handle.
    if (const LONG status = tf::registry::ReadRegistry(snapshot); status != ERROR_SUCCESS) return status;
    const KeyRecord* record = snapshot.tree->Find(key->folded);
    // A handle can outlive its key; if the key was deleted after it was opened, the handle's path
    // no longer resolves.
    if (record == nullptr) return ERROR_KEY_DELETED;
    // Value names are matched in folded form, so the match ignores case.
    const auto value = record->values.find(FoldName(ValueName(lpValueName)));
    if (value == record->values.end()) return ERROR_FILE_NOT_FOUND;
    return tf::registry::CopyData(value->second, lpType, lpData, lpcbData);
  });
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // Null data with a zero size is allowed and stores empty data.
  if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!HasAccess(*key, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    Value value;
    value.name = ValueName(lpValueName);
    // The limit counts UTF-8 characters, not bytes.
    if (tf::Utf8Length(value.name) > tf::registry::kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
    value.type = dwType;
    if (cbData != 0) value.data.assign(reinterpret_cast<const char*>(lpData), cbData);
    // A terminator included in cbData is not stored: REG_SZ "abc\0" with cbData 4 keeps "abc".
    tf::registry::EndTextAtZero(value);
    const std::string folded_name = FoldName(value.name);
    // The value is prepared before UpdateRegistry, so the callback only touches the tree.
    return tf::registry::UpdateRegistry([&](Tree& tree, bool& changed) -> LONG {
      KeyRecord* record = tree.Find(key->folded);
      if (record == nullptr) return ERROR_KEY_DELETED;
      // The prepared value is copied in only when the name is new.
      auto [it, inserted] = record->values.try_emplace(folded_name, value);
      // An existing value keeps the name it was created with.
      changed = inserted || it->second.type != value.type || it->second.data != value.data;
      it->second.type = value.type;
      it->second.data = value.data;
      return ERROR_SUCCESS;
    });
  });
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!HasAccess(*key, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const std::string folded_name = FoldName(ValueName(lpValueName));
    return tf::registry::UpdateRegistry([&](Tree& tree, bool& changed) -> LONG {
      KeyRecord* record = tree.Find(key->folded);
      if (record == nullptr) return ERROR_KEY_DELETED;
      // erase returns the number of entries removed, so zero means no such value.
      if (record->values.erase(folded_name) == 0) return ERROR_FILE_NOT_FOUND;
      changed = true;
      return ERROR_SUCCESS;
    });
  });
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  // Unlike RegQueryValueEx, a name buffer is required here.
  if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!HasAccess(*key, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    if (const LONG status = tf::registry::ReadRegistry(snapshot); status != ERROR_SUCCESS) return status;
    const KeyRecord* record = snapshot.tree->Find(key->folded);
    if (record == nullptr) return ERROR_KEY_DELETED;
    // Indexes follow folded-name order. Each call reads a fresh snapshot, so an index only stays
    // meaningful while the values do not change between calls.
    if (dwIndex >= record->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& value = std::next(record->values.begin(), dwIndex)->second;
    // The name is copied first; if that fails, the data outputs are left untouched.
    if (const LONG status = tf::registry::CopyName(value.name, lpValueName, lpcchValueName); status != ERROR_SUCCESS)
      return status;
    return tf::registry::CopyData(value, lpType, lpData, lpcbData);
  });
}

}  // extern "C"
