// Dates handed in by callers of the engineering objects.
#pragma once

#include <ctime>

#include "tfplatform/com/date.h"

namespace tfs {

// Whether `date` is a date the automation date conversion accepts: finite and
// from 1 January 100 to 31 December 9999. Any other value (a NaN, an infinity,
// a day count out of range) is refused before anything is written, since the
// tag file could not store it so that another tool reads it as a date.
inline bool IsValidDateArgument(DATE date) noexcept {
  std::tm broken_down{};
  return tf::LocalTimeFromDate(date, broken_down);
}

}  // namespace tfs
