/*
 * Reads the lock wait in milliseconds from the environment and falls back to kDefaultLockWait
 * unless the value is a plain decimal between 0 and one hour.
 */
#include "tfplatform/dao/lock_wait.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tf::dao {

namespace {

constexpr long kLongestLockWaitMs = 3600L * 1000L;

}  // namespace

std::chrono::milliseconds StandardLockWait() noexcept {
  const char* text = std::getenv(kLockWaitVariable);
  if (text == nullptr) return kDefaultLockWait;
  const std::string_view digits(text);
  long value = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Rejects "", "+5", "-1", "250ms" and out-of-range values alike.
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > kLongestLockWaitMs) {
    return kDefaultLockWait;
  }
  return std::chrono::milliseconds(value);
}

}  // namespace tf::dao
