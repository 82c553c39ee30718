#include "session/server_name_pool.h"

#include <string>

#include "tfplatform/com/debug_output.h"

namespace tfs {

ServerNameRef ServerNamePool::Intern(std::string_view name) {
  for (std::size_t slot = 0; slot < count_; ++slot)
    if (slots_[slot] == name) return static_cast<ServerNameRef>(slot);
  if (count_ < kSlots) {
    slots_[count_].assign(name.data(), name.size());
    return static_cast<ServerNameRef>(count_++);
  }
  // A twelfth distinct name. Growing past the slots is not an option, and
  // dropping the entry would lose an item; the default server keeps the entry
  // reachable.
  if (!overflow_reported_) {
    overflow_reported_ = true;
    std::string line = "TFServer: the server-name pool is full (11 names); '";
    line.append(name);
    line += "' and any further new server name are indexed as @TessaroNET\n";
    OutputDebugStringA(line.c_str());
  }
  return kDefaultServerRef;
}

std::string_view ServerNamePool::Text(ServerNameRef ref) const noexcept {
  if (ref == kDefaultServerRef) return kDefaultServerName;
  if (ref < count_) return slots_[ref];
  return {};
}

void ServerNamePool::Clear() noexcept {
  // Swapping with an empty string releases the heap copy, which clear() keeps.
  for (std::size_t slot = 0; slot < count_; ++slot) std::string().swap(slots_[slot]);
  count_ = 0;
  overflow_reported_ = false;
}

ServerNamePool& ModuleServerNamePool() noexcept {
  static ServerNamePool pool;
  return pool;
}

}  // namespace tfs
