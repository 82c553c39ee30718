// For its life, the writes of this process and of the programs it starts wait
// only kShortLockWait for another writer (TFSERVER_LOCK_WAIT_MS), so that a
// test of a refused write does not sit out the standard wait; the variable is
// put back when it goes. Header only, so that the tests of every layer can
// use it.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "tfplatform/dao/lock_wait.h"

namespace test_support {

inline constexpr const char* kShortLockWait = "300";

class ShortLockWait {
 public:
  ShortLockWait() {
    if (const char* before = ::getenv(tf::dao::kLockWaitVariable)) before_ = before;
    ::setenv(tf::dao::kLockWaitVariable, kShortLockWait, 1);
  }
  ~ShortLockWait() {
    if (before_) {
      ::setenv(tf::dao::kLockWaitVariable, before_->c_str(), 1);
    } else {
      ::unsetenv(tf::dao::kLockWaitVariable);
    }
  }
  ShortLockWait(const ShortLockWait&) = delete;
  ShortLockWait& operator=(const ShortLockWait&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace test_support
