#include "tfplatform/com/date.h"

#include <cmath>

namespace tf {
namespace {

// Days between 1 January 1970 and a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool IsLeap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(long y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

const long kEpochOffset = DaysFromCivil(1899, 12, 30);  // 30 Dec 1899 in days since 1970
constexpr double kMinDate = -657434.0;                  // 1 January 100
constexpr double kMaxDate = 2958465.99999999;           // 31 December 9999, 23:59:59

}  // namespace

bool DateFromLocalTime(const std::tm& t, DATE& date) {
  const long year = t.tm_year + 1900L;
  if (year < 100 || year > 9999 || t.tm_mon < 0 || t.tm_mon > 11) return false;
  const auto month = static_cast<unsigned>(t.tm_mon + 1);
  if (t.tm_mday < 1 || static_cast<unsigned>(t.tm_mday) > DaysInMonth(year, month)) return false;
  if (t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 59) return false;
  const long days = DaysFromCivil(year, month, static_cast<unsigned>(t.tm_mday)) - kEpochOffset;
  const double fraction = (t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec) / 86400.0;
  // Before the epoch the fraction still counts forward from midnight.
  date = days >= 0 ? days + fraction : days - fraction;
  return true;
}

bool LocalTimeFromDate(DATE date, std::tm& t) {
  if (!(date >= kMinDate && date <= kMaxDate)) return false;
  // Split into whole days and an absolute time of day, rounded to the second.
  double days = std::trunc(date);
  long seconds = std::lround(std::fabs(date - days) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += date >= 0 ? 1 : -1;
  }
  long y;
  unsigned m, d;
  CivilFromDays(static_cast<long>(days) + kEpochOffset, y, m, d);
  t = std::tm{};
  t.tm_year = static_cast<int>(y - 1900);
  t.tm_mon = static_cast<int>(m - 1);
  t.tm_mday = static_cast<int>(d);
  t.tm_hour = static_cast<int>(seconds / 3600);
  t.tm_min = static_cast<int>(seconds / 60 % 60);
  t.tm_sec = static_cast<int>(seconds % 60);
  const long dayNumber = static_cast<long>(days) + kEpochOffset;  // 1 Jan 1970 was a Thursday
  t.tm_wday = static_cast<int>(((dayNumber % 7) + 11) % 7);
  t.tm_yday = static_cast<int>(dayNumber - DaysFromCivil(y, 1, 1));
  t.tm_isdst = -1;
  return true;
}

DATE Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DATE date = 0;
  DateFromLocalTime(local, date);
  return date;
}

}  // namespace tf

extern "C" INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
  if (time == nullptr || date == nullptr) return FALSE;
  std::tm t{};
  t.tm_year = time->wYear - 1900;
  t.tm_mon = time->wMonth - 1;
  t.tm_mday = time->wDay;
  t.tm_hour = time->wHour;
  t.tm_min = time->wMinute;
  t.tm_sec = time->wSecond;
  return tf::DateFromLocalTime(t, *date) ? TRUE : FALSE;
}

extern "C" INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
  std::tm t{};
  if (time == nullptr || !tf::LocalTimeFromDate(date, t)) return FALSE;
  time->wYear = static_cast<WORD>(t.tm_year + 1900);
  time->wMonth = static_cast<WORD>(t.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  time->wDay = static_cast<WORD>(t.tm_mday);
  time->wHour = static_cast<WORD>(t.tm_hour);
  time->wMinute = static_cast<WORD>(t.tm_min);
  time->wSecond = static_cast<WORD>(t.tm_sec);
  time->wMilliseconds = 0;
  return TRUE;
}
