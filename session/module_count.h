// The module's object count: one for every live object of the module (server
// objects, collections, and every object the later parts make) and one for
// every class-object lock. It is the only value of the module that is changed
// atomically, so that DllCanUnloadNow can be asked from any thread.
#pragma once

#include <cstdint>

namespace tfs {

void ModuleObjectCreated() noexcept;
void ModuleObjectDestroyed() noexcept;
std::int32_t ModuleObjectCount() noexcept;

// Counts its owner as a live object of the module from construction to
// destruction; a member of every object class of the module.
class ModuleObjectToken {
 public:
  ModuleObjectToken() noexcept { ModuleObjectCreated(); }
  ~ModuleObjectToken() { ModuleObjectDestroyed(); }
  ModuleObjectToken(const ModuleObjectToken&) = delete;
  ModuleObjectToken& operator=(const ModuleObjectToken&) = delete;
};

}  // namespace tfs
