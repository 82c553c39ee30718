// The registry functions on keys: open, create, delete, enumerate, close.
#include "platform/registry/registry_call_helpers.h"
#include "platform/registry/registry_handles.h"
#include "platform/registry/registry_store.h"

using tf::registry::AppendSubKey;
using tf::registry::FindKey;
using tf::registry::Guarded;
using tf::registry::HasAccess;
using tf::registry::Snapshot;
using tf::registry::Tree;

extern "C" {

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
  // The result is cleared first, so every later failure leaves it null.
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    // A copy, since the held key is shared and const; the subkey is appended to this copy only.
    std::vector<std::string> path = key->components;
    if (const LONG status = AppendSubKey(lpSubKey, path); status != ERROR_SUCCESS) return status;
    Snapshot snapshot;
    if (const LONG status = tf::registry::ReadRegistry(snapshot); status != ERROR_SUCCESS) return status;
    // The handle's own key is checked before the target, so a handle whose key was deleted reports
    // ERROR_KEY_DELETED rather than ERROR_FILE_NOT_FOUND.
    if (snapshot.tree->Find(key->folded) == nullptr) return ERROR_KEY_DELETED;
    if (snapshot.tree->Find(Tree::FoldedPath(path)) == nullptr) return ERROR_FILE_NOT_FOUND;
    *phkResult = tf::registry::AddKey(std::move(path), tf::registry::MapAccess(samDesired));
    return ERROR_SUCCESS;
  });
}

LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD dwOptions,
                    REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                    LPDWORD lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  // Only non-volatile keys are accepted, and this is checked before the handle is looked up.
  if (dwOptions != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!HasAccess(*key, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    std::vector<std::string> path = key->components;
    if (const LONG status = AppendSubKey(lpSubKey, path); status != ERROR_SUCCESS) return status;
    const std::string folded = Tree::FoldedPath(path);

    // An existing key is opened without taking the lock, so a process that may
    // not write the file can still open what it may read.
    Snapshot snapshot;
    if (const LONG status = tf::registry::ReadRegistry(snapshot); status != ERROR_SUCCESS) return status;
    if (snapshot.tree->Find(key->folded) == nullptr) return ERROR_KEY_DELETED;
    bool created = false;
    if (snapshot.tree->Find(folded) == nullptr) {
      // The file may change between the snapshot and the lock, so the parent is checked again on
      // the locked tree. If another writer made the key first, created stays false, so changed is
      // false, no file is written and the disposition reads as opened.
      const LONG status = tf::registry::UpdateRegistry([&](Tree& tree, bool& changed) -> LONG {
        if (tree.Find(key->folded) == nullptr) return ERROR_KEY_DELETED;
        tree.Create(path, created);
        changed = created;
        return ERROR_SUCCESS;
      });
      if (status != ERROR_SUCCESS) return status;
    }
    *phkResult = tf::registry::AddKey(std::move(path), tf::registry::MapAccess(samDesired));
    if (lpdwDisposition != nullptr) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
  // Unlike RegDeleteTree, a null subkey is rejected here before any lookup.
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LONG {
    // The rights of hKey do not matter here, as documented: deleting is
    // governed by the file's permissions alone.
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    std::vector<std::string> path = key->components;
    if (const LONG status = AppendSubKey(lpSubKey, path); status != ERROR_SUCCESS) return status;
    // A one-component path is a root itself, which is never deleted.
    if (path.size() == 1) return ERROR_ACCESS_DENIED;  // a root
    const std::string folded = Tree::FoldedPath(path);
    return tf::registry::UpdateRegistry([&](Tree& tree, bool& changed) -> LONG {
      if (tree.Find(key->folded) == nullptr) return ERROR_KEY_DELETED;
      if (tree.Find(folded) == nullptr) return ERROR_FILE_NOT_FOUND;
      // Only a key without subkeys may go; deleting a whole branch is RegDeleteTree's job.
      if (tree.HasSubkeys(folded)) return ERROR_ACCESS_DENIED;
      tree.Erase(folded, false);
      changed = true;
      return ERROR_SUCCESS;
    });
  });
}

LONG RegDeleteTree(HKEY hKey, LPCSTR lpSubKey) {
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    // Unlike RegDeleteKey, this needs the delete, enumerate and query rights on the handle.
    if (!HasAccess(*key, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    std::vector<std::string> path = key->components;
    if (const LONG status = AppendSubKey(lpSubKey, path); status != ERROR_SUCCESS) return status;
    // When the subkey adds nothing, only the key's contents go and the key stays. With a handle on
    // a\b, an empty subkey clears a\b, while the subkey c removes a\b\c.
    const bool keep_key = path.size() == key->components.size();
    const std::string folded = Tree::FoldedPath(path);
    return tf::registry::UpdateRegistry([&](Tree& tree, bool& changed) -> LONG {
      if (tree.Find(key->folded) == nullptr) return ERROR_KEY_DELETED;
      const tf::registry::KeyRecord* target = tree.Find(folded);
      if (target == nullptr) return ERROR_FILE_NOT_FOUND;
      // A kept key that is already empty changes nothing, so the file is not rewritten.
      changed = !keep_key || !target->values.empty() || tree.HasSubkeys(folded);
      tree.Erase(folded, keep_key);
      return ERROR_SUCCESS;
    });
  });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                  LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  if (lpClass != nullptr && lpcchClass == nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LONG {
    const auto key = FindKey(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!HasAccess(*key, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    Snapshot snapshot;
    // Each call reads the current file, so if it changes between calls, indices can shift.
    if (const LONG status = tf::registry::ReadRegistry(snapshot); status != ERROR_SUCCESS) return status;
    if (snapshot.tree->Find(key->folded) == nullptr) return ERROR_KEY_DELETED;
    const tf::registry::KeyRecord* subkey = snapshot.tree->Subkey(key->folded, dwIndex);
    // An index at or past the number of subkeys ends the enumeration.
    if (subkey == nullptr) return ERROR_NO_MORE_ITEMS;
    if (const LONG status = tf::registry::CopyName(subkey->Name(), lpName, lpcchName); status != ERROR_SUCCESS)
      return status;
    if (lpClass != nullptr) {
      // Keys have no class here, so an empty class is always reported.
      if (const LONG status = tf::registry::CopyName("", lpClass, lpcchClass); status != ERROR_SUCCESS) return status;
    } else if (lpcchClass != nullptr) {
      *lpcchClass = 0;
    }
    // The file's modification time, shared by every key.
    if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = snapshot.modified;
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY hKey) {
  // Any predefined value closes successfully without touching the table. Closing an ordinary
  // handle twice fails the second time, because handles are never reused.
  if (tf::registry::IsPredefinedKey(hKey)) return ERROR_SUCCESS;
  return tf::registry::RemoveKey(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
