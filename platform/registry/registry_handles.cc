/*
 * Keeps one process-wide table from handle values to shared OpenKey records under a single mutex,
 * so any thread can look handles up, add them or remove them. AddKey hands out values counting up
 * from kFirstHandle and stores the rights MapAccess produced. FindKey resolves the two predefined
 * roots first, without the lock, and only then searches the table. The roots carry every right and
 * are never put in the table, so RemoveKey cannot drop them.
 */
#include "platform/registry/registry_handles.h"

#include <mutex>
#include <unordered_map>

#include "platform/registry/registry_tree.h"

namespace tf::registry {
namespace {

// Handle values count up from here in steps of 16: far from the predefined
// keys' values, and never reused within a process.
constexpr std::uintptr_t kFirstHandle = 0x10000;
constexpr std::uintptr_t kHandleStep = 16;

struct HandleTable {
  std::mutex mutex;
  std::uintptr_t next = kFirstHandle;
  std::unordered_map<std::uintptr_t, std::shared_ptr<const OpenKey>> keys;
};

HandleTable& Table() {
  // Never destroyed: handles may be closed while the process exits.
  static HandleTable* const kTable = new HandleTable;
  return *kTable;
}

std::shared_ptr<const OpenKey> MakeRoot(std::string_view name) {
  auto key = std::make_shared<OpenKey>();
  key->components.emplace_back(name);
  key->folded = Tree::FoldedPath(key->components);
  // All bits set, so HasAccess passes for any set of needed rights.
  key->access = ~REGSAM{0};
  return key;
}

const std::shared_ptr<const OpenKey>* Predefined(HKEY key) {
  // Each root is built once, on first use, and is never destroyed.
  static const auto* const kLocalMachineKey = new std::shared_ptr<const OpenKey>(MakeRoot(kLocalMachine));
  static const auto* const kClassesRootKey = new std::shared_ptr<const OpenKey>(MakeRoot(kClassesRoot));
  if (key == HKEY_LOCAL_MACHINE) return kLocalMachineKey;
  if (key == HKEY_CLASSES_ROOT) return kClassesRootKey;
  return nullptr;
}

}  // namespace

bool IsPredefinedKey(HKEY key) {
  // A value passes only when it is negative as a signed pointer and its low 32 bits lie in
  // 0x80000000..0x80000006. On a 64-bit build, 0x80000002 zero-extended is positive and fails,
  // while its sign-extended form passes. The range is wider than the two roots Predefined
  // resolves.
  const auto value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
  return reinterpret_cast<std::intptr_t>(key) < 0 && value >= 0x80000000u && value <= 0x80000006u;
}

std::shared_ptr<const OpenKey> FindKey(HKEY key) {
  if (const auto* root = Predefined(key)) return *root;
  HandleTable& table = Table();
  std::lock_guard guard(table.mutex);
  const auto it = table.keys.find(reinterpret_cast<std::uintptr_t>(key));
  return it == table.keys.end() ? nullptr : it->second;
}

HKEY AddKey(std::vector<std::string> components, REGSAM access) {
  auto key = std::make_shared<OpenKey>();
  key->folded = Tree::FoldedPath(components);
  key->components = std::move(components);
  key->access = access;
  HandleTable& table = Table();
  std::lock_guard guard(table.mutex);
  // The value is read and the counter advanced under the same lock, so two threads never get the
  // same handle.
  const std::uintptr_t handle = table.next;
  table.keys.emplace(handle, std::move(key));
  table.next += kHandleStep;
  return reinterpret_cast<HKEY>(handle);
}

bool RemoveKey(HKEY key) {
  HandleTable& table = Table();
  std::lock_guard guard(table.mutex);
  return table.keys.erase(reinterpret_cast<std::uintptr_t>(key)) == 1;
}

REGSAM MapAccess(REGSAM desired) {
  // Drops the generic, MAXIMUM_ALLOWED and WOW64 bits and keeps the specific ones. For example,
  // GENERIC_READ | KEY_SET_VALUE becomes KEY_SET_VALUE | KEY_READ.
  REGSAM access = desired & ~(GENERIC_ALL | GENERIC_EXECUTE | GENERIC_WRITE | GENERIC_READ | MAXIMUM_ALLOWED |
                              KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= KEY_ALL_ACCESS;
  if (desired & (GENERIC_READ | GENERIC_EXECUTE)) access |= KEY_READ;
  if (desired & GENERIC_WRITE) access |= KEY_WRITE;
  return access;
}

}  // namespace tf::registry
