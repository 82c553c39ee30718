// How long a tree edit waits for another writer of the tag file to finish.
#pragma once

#include <chrono>

namespace tfs {

inline constexpr std::chrono::milliseconds kEditLockWait{10000};

}  // namespace tfs
