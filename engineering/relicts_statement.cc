#include "engineering/relicts_statement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace tfs {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// An automation date as seconds on one time line from 30 December 1899,
// 00:00. A date before that day counts its days back but its time of day
// forward from its midnight: -1.25 is 29 December 1899, 06:00, 64800
// seconds before the epoch.
double LineSeconds(DATE date) {
  const double day = std::trunc(date);
  const double time_of_day = std::fabs(date - day);
  return date >= 0 ? date * kSecondsPerDay : (day + time_of_day) * kSecondsPerDay;
}

// The date of a point on the line that lies in the day starting at
// `day` (days from the epoch).
double DateOfLineSeconds(double seconds, double day) {
  const double time_of_day = seconds / kSecondsPerDay - day;
  return day >= 0 ? day + time_of_day : day - time_of_day;
}

std::string Number(double value) {
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  std::string written(text.data(), result.ptr);
  // Negative numbers are written as a unary minus before the magnitude.
  return written.starts_with('-') ? "(-" + written.substr(1) + ")" : written;
}

// The stamps whose line seconds lie in [from, to), a span inside one day
// starting at `day`, as a filter on the stored dates.
std::string StampsWithin(double from, double to, double day) {
  const double low = DateOfLineSeconds(from, day);
  const double high = DateOfLineSeconds(to, day);
  // Before the epoch a later time of day is a smaller date.
  if (day >= 0) return "([Time Stamp] >= " + Number(low) + " AND [Time Stamp] < " + Number(high) + ")";
  return "([Time Stamp] > " + Number(high) + " AND [Time Stamp] <= " + Number(low) + ")";
}

}  // namespace

std::string DeleteRelictsStatement(std::string_view table, DATE instant) {
  const double second = std::round(LineSeconds(instant));
  const double from = second - 0.5;
  const double to = second + 0.5;
  const double first_day = std::floor(from / kSecondsPerDay);
  const double last_day = std::floor(to / kSecondsPerDay);
  std::string kept = StampsWithin(from, std::min(to, (first_day + 1) * kSecondsPerDay), first_day);
  // The second of a midnight starts half a second before it, in the day
  // before, whose dates lie elsewhere before the epoch.
  if (last_day != first_day) kept += " OR " + StampsWithin(last_day * kSecondsPerDay, to, last_day);
  return "DELETE FROM " + std::string(table) + " WHERE [Source] = 1 AND NOT (" + kept + ")";
}

}  // namespace tfs
