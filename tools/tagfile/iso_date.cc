/*
 * Turns command-line dates in ISO 8601 form into automation dates by reading a string_view from
 * the front: TakeNumber and TakeChar shorten the view only when they succeed. ParseIsoDate fills a
 * std::tm with the date and an optional time, then converts those fields as local time. Any text
 * left after that is read as a zone. With a zone, the fields are taken as that zone's clock,
 * turned into a moment and converted back to local time.
 */
#include "tools/tagfile/iso_date.h"

#include <ctime>

#include "tfplatform/com/date.h"

namespace tagfile {
namespace {

// Reads exactly `digits` decimal digits at the front of `text`.
std::optional<int> TakeNumber(std::string_view& text, std::size_t digits) {
  // On any failure the view is left as it was, since the prefix is removed only after every digit
  // checks out; "07-" with two digits gives 7 and leaves "-".
  if (text.size() < digits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(digits);
  return value;
}

bool TakeChar(std::string_view& text, char expected) {
  if (text.empty() || text.front() != expected) return false;
  text.remove_prefix(1);
  return true;
}

// The zone's offset east of UTC in seconds; none when `text` is no zone.
std::optional<long> ZoneOffset(std::string_view text) {
  if (text == "Z") return 0L;
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;
  // "-08" gives -1 * 8 * 3600 = -28800.
  const long sign = text.front() == '-' ? -1 : 1;
  text.remove_prefix(1);
  const std::optional<int> hours = TakeNumber(text, 2);
  if (!hours || *hours > 23) return std::nullopt;
  int minutes = 0;
  if (!text.empty()) {
    // The colon is optional because the result of TakeChar is ignored, so "+0530" and "+05:30"
    // both give 5 * 3600 + 30 * 60 = 19800; "+05:" fails at the minutes.
    TakeChar(text, ':');
    const std::optional<int> taken = TakeNumber(text, 2);
    if (!taken || *taken > 59 || !text.empty()) return std::nullopt;
    minutes = *taken;
  }
  return sign * (*hours * 3600L + minutes * 60L);
}

}  // namespace

std::optional<DATE> ParseIsoDate(std::string_view text) {
  std::tm fields{};
  const std::optional<int> year = TakeNumber(text, 4);
  if (!year || !TakeChar(text, '-')) return std::nullopt;
  const std::optional<int> month = TakeNumber(text, 2);
  if (!month || !TakeChar(text, '-')) return std::nullopt;
  const std::optional<int> day = TakeNumber(text, 2);
  if (!day) return std::nullopt;
  fields.tm_year = *year - 1900;
  fields.tm_mon = *month - 1;
  fields.tm_mday = *day;
  // Without a 'T' or blank, the remaining text goes straight to the zone check, so a date followed
  // directly by "Z" means midnight UTC.
  if (!text.empty() && (TakeChar(text, 'T') || TakeChar(text, ' '))) {
    const std::optional<int> hour = TakeNumber(text, 2);
    if (!hour || !TakeChar(text, ':')) return std::nullopt;
    const std::optional<int> minute = TakeNumber(text, 2);
    if (!minute) return std::nullopt;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    // Seconds are optional; tm_sec stays 0 from the value-initialised fields.
    if (TakeChar(text, ':')) {
      const std::optional<int> second = TakeNumber(text, 2);
      if (!second) return std::nullopt;
      fields.tm_sec = *second;
    }
  }
  DATE date = 0;
  // The fields as given, checked by the conversion (February 30 fails).
  if (!tf::DateFromLocalTime(fields, date)) return std::nullopt;
  if (text.empty()) return date;

  // The zone is read only after the fields have passed the local conversion, so timegm always gets
  // checked values; 12:00 with "+02:00" becomes the moment 10:00 UTC.
  const std::optional<long> offset = ZoneOffset(text);
  if (!offset) return std::nullopt;
  // The moment the text names, then the local time of that moment.
  const std::time_t moment = ::timegm(&fields) - *offset;
  std::tm local{};
  // localtime_r renders that moment in the process's own time zone, which is the form the result
  // is kept in.
  if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  if (!tf::DateFromLocalTime(local, date)) return std::nullopt;
  return date;
}

}  // namespace tagfile
