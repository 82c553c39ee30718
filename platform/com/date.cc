/*
 * Converts between DATE values and broken-down std::tm times, using the chrono civil calendar in
 * both directions. A DATE counts days from 30 December 1899 and holds the time of day as its
 * fraction. Only dates from 1 January 100 to 31 December 9999 are accepted, and times are whole
 * seconds. Now and the SYSTEMTIME functions are thin wrappers over the two converters.
 */
#include "tfplatform/com/date.h"

#include <chrono>
#include <cmath>

namespace tf {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kEpoch = chrono::year{1899} / chrono::December / 30;
constexpr double kMinDate = -657434.0;         // 1 January 100
constexpr double kMaxDate = 2958465.99999999;  // 31 December 9999, 23:59:59

}  // namespace

bool DateFromLocalTime(const std::tm& t, DATE& date) {
  const long year = t.tm_year + 1900L;
  if (year < 100 || year > 9999 || t.tm_mon < 0 || t.tm_mon > 11) return false;
  // chrono::day keeps one byte: a day past 255 must not wrap into range.
  if (t.tm_mday < 1 || t.tm_mday > 31) return false;
  const chrono::year_month_day civil{chrono::year{static_cast<int>(year)},
                                     chrono::month{static_cast<unsigned>(t.tm_mon + 1)},
                                     chrono::day{static_cast<unsigned>(t.tm_mday)}};
  if (!civil.ok()) return false;
  if (t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59 || t.tm_sec < 0 || t.tm_sec > 59) return false;
  const long days = (chrono::sys_days{civil} - kEpoch).count();
  // For 31 December 1899 18:00, days is 1 and fraction is 0.75, giving 1.75; for 29 December 1899
  // 06:00, days is -1 and the result is -1.25.
  const double fraction = (t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec) / 86400.0;
  // Before the epoch the fraction still counts forward from midnight.
  date = days >= 0 ? days + fraction : days - fraction;
  return true;
}

bool LocalTimeFromDate(DATE date, std::tm& t) {
  // Written as a negated range test so that a NaN, which fails every comparison, is rejected too.
  if (!(date >= kMinDate && date <= kMaxDate)) return false;
  // Split into whole days and an absolute time of day, rounded to the second.
  double days = std::trunc(date);
  long seconds = std::lround(std::fabs(date - days) * 86400.0);
  // Rounding can reach a whole day: 1.9999999 rounds to 86400 seconds, so the result is midnight
  // of day 2, 1 January 1900.
  if (seconds >= 86400) {
    seconds -= 86400;
    days += date >= 0 ? 1 : -1;
  }
  const chrono::sys_days day = kEpoch + chrono::days{static_cast<long>(days)};
  const chrono::year_month_day civil{day};
  t = std::tm{};
  t.tm_year = static_cast<int>(civil.year()) - 1900;
  t.tm_mon = static_cast<int>(static_cast<unsigned>(civil.month())) - 1;
  t.tm_mday = static_cast<int>(static_cast<unsigned>(civil.day()));
  t.tm_hour = static_cast<int>(seconds / 3600);
  t.tm_min = static_cast<int>(seconds / 60 % 60);
  t.tm_sec = static_cast<int>(seconds % 60);
  // c_encoding numbers Sunday as 0, as tm_wday does.
  t.tm_wday = static_cast<int>(chrono::weekday{day}.c_encoding());
  // Days since 1 January of the same year; 1 February gives 31.
  t.tm_yday = static_cast<int>((day - chrono::sys_days{civil.year() / chrono::January / 1}).count());
  // -1 leaves daylight saving time unknown, since a DATE carries none.
  t.tm_isdst = -1;
  return true;
}

DATE Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DATE date = 0;
  // If the conversion fails, the result stays 0, which is midnight of the epoch.
  DateFromLocalTime(local, date);
  return date;
}

}  // namespace tf

extern "C" INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
  if (time == nullptr || date == nullptr) return FALSE;
  std::tm t{};
  // wDayOfWeek and wMilliseconds are not read; the day of the week follows from the date.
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
  // The date was rounded to whole seconds, so no milliseconds remain.
  time->wMilliseconds = 0;
  return TRUE;
}
