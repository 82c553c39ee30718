// The module-wide pool of server-name texts that the lookup index entries
// refer to: every entry of every server object shares one copy of its
// server's name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tfs {

// The server that serves a runtime name no distribution row claims.
inline constexpr std::string_view kDefaultServerName = "@TessaroNET";

// A reference to a pooled server name: a slot number, or kDefaultServerRef.
// One byte, so that it fits behind each element name in the index texts.
using ServerNameRef = std::uint8_t;

class ServerNamePool {
 public:
  static constexpr std::size_t kSlots = 11;
  // Stands for kDefaultServerName without taking a slot; given for a name
  // that finds the pool full.
  static constexpr ServerNameRef kDefaultServerRef = 0xFF;

  ServerNamePool() = default;
  ServerNamePool(const ServerNamePool&) = delete;
  ServerNamePool& operator=(const ServerNamePool&) = delete;

  // The reference of the first slot whose text equals `name` byte for byte;
  // otherwise `name` is copied into the next free slot. When all 11 slots hold
  // other texts, the name is not pooled: the default server's reference is
  // returned and one line per filling of the pool goes to the debugger output.
  // The entry that asked keeps its runtime name; only its server name becomes
  // "@TessaroNET", the one server that every client can reach. Throws
  // std::bad_alloc when the copy cannot be made (the pool is then unchanged).
  ServerNameRef Intern(std::string_view name);

  // The text a reference stands for. The view stays valid until Clear. A slot
  // reference that the pool does not hold (made before the last Clear) gives
  // the empty text.
  std::string_view Text(ServerNameRef ref) const noexcept;

  std::size_t Count() const noexcept { return count_; }

  // Frees every copy; the count becomes 0. References handed out before no
  // longer stand for their texts.
  void Clear() noexcept;

 private:
  std::array<std::string, kSlots> slots_;
  std::size_t count_ = 0;
  bool overflow_reported_ = false;
};

// The one pool of the module, shared by all its server objects. It is emptied
// by whoever sees the last server object go.
ServerNamePool& ModuleServerNamePool() noexcept;

}  // namespace tfs
