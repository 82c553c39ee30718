// How long a write of the engineering model that must land whole waits for
// another writer of the tag file to finish.
#pragma once

#include <chrono>

namespace tfs {

inline constexpr std::chrono::milliseconds kEngineeringLockWait{10000};

}  // namespace tfs
