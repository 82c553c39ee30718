// How long a write waits for another connection's write to end before it
// fails as locked: 10 seconds, or the whole number of milliseconds that the
// environment variable TFSERVER_LOCK_WAIT_MS gives (0 up to one hour; any
// other text is ignored). Read at each use, so that a process may change it.
#pragma once

#include <chrono>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

inline constexpr std::chrono::milliseconds kDefaultLockWait{10000};
inline constexpr const char* kLockWaitVariable = "TFSERVER_LOCK_WAIT_MS";

std::chrono::milliseconds StandardLockWait() noexcept;

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
