/*
 * Converts the bodies of literal tokens into values: text unquoting, integer-or-real numbers,
 * m/d/yyyy dates with an optional time, and CHR codes to UTF-8. Date parsing is a small cursor
 * scan in which ReadField, Accept and SkipBlanks each advance a shared index and report whether
 * the expected piece was there.
 */
#include "platform/dao/dialect_literals.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "tfplatform/com/date.h"

namespace tf::dao::sql {
namespace {

// Reads one to `max_digits` digits at text[i]; false when there is none or
// more follow.
bool ReadField(std::string_view text, std::size_t& i, std::size_t max_digits, int& value) {
  const std::size_t start = i;
  value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    // Fails as soon as a digit past max_digits is read, so value never grows beyond four digits'
    // worth.
    if (++i - start > max_digits) return false;
  }
  return i > start;
}

bool Accept(std::string_view text, std::size_t& i, char c) {
  if (i < text.size() && text[i] == c) {
    ++i;
    return true;
  }
  return false;
}

void SkipBlanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
}

}  // namespace

std::string TextLiteralValue(std::string_view body) {
  std::string text;
  text.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    text += body[i];
    // Skips the second quote of each pair: it''s becomes it's.
    if (body[i] == '\'') ++i;  // the lexer only lets doubled quotes in
  }
  return text;
}

Value NumberLiteralValue(std::string_view digits) {
  const char* const begin = digits.data();
  const char* const end = begin + digits.size();
  std::int64_t integer = 0;
  // A literal past the int64 range, such as 9223372036854775808, fails here and becomes a double.
  if (digits.find('.') == std::string_view::npos && std::from_chars(begin, end, integer).ec == std::errc()) {
    return Value::Integer(integer);
  }
  double real = 0.0;
  // Digits only, so the sole failure is a value beyond double's range.
  if (std::from_chars(begin, end, real).ec != std::errc()) real = HUGE_VAL;
  return Value::Real(real);
}

bool DateLiteralValue(std::string_view body, double& date) {
  std::size_t i = 0;
  int month, day, year, hour = 0, minute = 0, second = 0;
  SkipBlanks(body, i);
  if (!ReadField(body, i, 2, month) || !Accept(body, i, '/') || !ReadField(body, i, 2, day) || !Accept(body, i, '/') ||
      !ReadField(body, i, 4, year)) {
    return false;
  }
  const std::size_t before_blanks = i;
  SkipBlanks(body, i);
  // A time needs a blank before it; trailing blanks with nothing after them are accepted, and any
  // other trailing byte fails below.
  if (i < body.size() && i > before_blanks) {
    if (!ReadField(body, i, 2, hour) || !Accept(body, i, ':') || !ReadField(body, i, 2, minute)) return false;
    if (Accept(body, i, ':') && !ReadField(body, i, 2, second)) return false;
    SkipBlanks(body, i);
  }
  if (i != body.size()) return false;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Field ranges are not checked here; the result of DateFromLocalTime decides the return.
  return DateFromLocalTime(local, date);
}

std::string CharacterText(std::int64_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    // Two-byte UTF-8: code 233 gives 0xC3 (233 >> 6 is 3) and 0xA9 (233 & 0x3F is 41).
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace tf::dao::sql
