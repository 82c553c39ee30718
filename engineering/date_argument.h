// Whether a date a client hands in can be stored.
#pragma once

#include <cmath>

#include "tfplatform/com/date.h"

namespace tfs {

// True for a finite date that the automation date conversion turns into a
// calendar date (years 100 to 9999); anything else is refused before a row
// is touched.
inline bool IsValidDateArgument(DATE date) noexcept {
  SYSTEMTIME calendar{};
  return std::isfinite(date) && VariantTimeToSystemTime(date, &calendar) != FALSE;
}

}  // namespace tfs
