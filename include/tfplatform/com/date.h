// Automation dates: days since 30 December 1899 (local time), the time of
// day as the fraction. Before that day the integer part counts back and the
// fraction still counts forward: -1.25 is 29 December 1899, 06:00.
#pragma once

#include <ctime>

#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;        // 1..31
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

extern "C" {
// TRUE on success; FALSE for a date outside years 100..9999 or fields out of range.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);
}
// NOLINTEND(readability-identifier-naming)

namespace tf {

// Local broken-down time (tm_year from 1900, tm_mon from 0) to a date and
// back; seconds are rounded to the nearest. False when out of range.
bool DateFromLocalTime(const std::tm& local, DATE& date);
bool LocalTimeFromDate(DATE date, std::tm& local);
// The current local time as a date.
DATE Now();

}  // namespace tf

TFPLATFORM_EXPORTS_END
