/*
 * Formats and parses the text forms of numbers, booleans and dates with fixed ASCII rules instead
 * of the process locale. Numbers print through std::to_chars and are read back through strtod_l in
 * a "C" numeric locale. Dates pass through a std::tm that LocalTimeFromDate and DateFromLocalTime
 * translate from and to DATE. Each parser trims white space, checks the whole text with small
 * cursor helpers and answers DISP_E_TYPEMISMATCH for anything left over. ReadDate and ReadTime
 * work on a copy of the position and write it back only on success, so a failed attempt leaves the
 * caller's position where it was.
 */
#include "platform/com/variant_text.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "tfplatform/com/date.h"
#include "tfplatform/com/status.h"

namespace tf::com_detail {
namespace {

// Only these six ASCII characters count as space, so any other space character makes a text fail
// to parse.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// lower must already be lowercase ASCII, because only A to Z in text are folded; "TRUE" matches
// "true" but "true" never matches "TRUE".
bool EqualsIgnoringCase(std::wstring_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != static_cast<wchar_t>(lower[i])) return false;
  }
  return true;
}

locale_t CLocale() {
  // Made once and kept for the life of the process.
  static const locale_t kLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return kLocale;
}

// Reads 1..maxDigits digits at text[pos] into value.
bool ReadNumber(std::wstring_view text, std::size_t& pos, std::size_t max_digits, int& value) {
  std::size_t n = 0;
  value = 0;
  while (pos < text.size() && IsDigit(text[pos]) && n < max_digits) {
    value = value * 10 + (text[pos] - L'0');
    ++pos;
    ++n;
  }
  return n > 0 && (pos == text.size() || !IsDigit(text[pos]));
}

bool Expect(std::wstring_view text, std::size_t& pos, wchar_t c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

void SkipSpace(std::wstring_view text, std::size_t& pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

// m/d/yyyy or yyyy-mm-dd at text[pos].
bool ReadDate(std::wstring_view text, std::size_t& pos, std::tm& t) {
  std::size_t p = pos;
  int first = 0, second = 0, third = 0;
  // The first number's width and the character after it choose the form: "12/31/1999" is month
  // first and "1999-12-31" is year first. A first number of three or more digits before a slash
  // fails.
  if (!ReadNumber(text, p, 4, first) || p >= text.size()) return false;
  const std::size_t first_digits = p - pos;
  if (text[p] == L'/') {
    ++p;
    if (first_digits > 2 || !ReadNumber(text, p, 2, second) || !Expect(text, p, L'/')) return false;
    const std::size_t year_start = p;
    // The year after the slashes must have exactly 4 digits, so "1/2/99" is rejected.
    if (!ReadNumber(text, p, 4, third) || p - year_start != 4) return false;
    t.tm_mon = first - 1, t.tm_mday = second, t.tm_year = third - 1900;
  } else if (text[p] == L'-') {
    ++p;
    if (first_digits != 4 || !ReadNumber(text, p, 2, second) || !Expect(text, p, L'-') ||
        !ReadNumber(text, p, 2, third))
      return false;
    t.tm_year = first - 1900, t.tm_mon = second - 1, t.tm_mday = third;
  } else {
    return false;
  }
  pos = p;
  return true;
}

// h:mm[:ss] [AM|PM] at text[pos].
bool ReadTime(std::wstring_view text, std::size_t& pos, std::tm& t) {
  std::size_t p = pos;
  int hour = 0, minute = 0, second = 0;
  if (!ReadNumber(text, p, 2, hour) || !Expect(text, p, L':') || !ReadNumber(text, p, 2, minute)) return false;
  if (p < text.size() && text[p] == L':') {
    ++p;
    if (!ReadNumber(text, p, 2, second)) return false;
  }
  std::size_t q = p;
  SkipSpace(text, q);
  // The marker may follow after spaces and is matched in any case. Without a marker, q is dropped
  // so the trailing space stays for the caller.
  if (q + 2 <= text.size() &&
      (EqualsIgnoringCase(text.substr(q, 2), "am") || EqualsIgnoringCase(text.substr(q, 2), "pm"))) {
    const bool pm = EqualsIgnoringCase(text.substr(q, 2), "pm");
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes hour 0, 12 PM stays 12 and 1 PM becomes 13. An hour of 0 or 13 followed by a
    // marker is rejected.
    hour = hour % 12 + (pm ? 12 : 0);
    p = q + 2;
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
  pos = p;
  return true;
}

}  // namespace

// 24 characters hold any long long, whose longest form is 20 characters including the sign.
std::wstring FormatInteger(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Widen(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::wstring FormatFloat(double value, int digits) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value > 0 ? L"Infinity" : L"-Infinity";
  if (value == 0) return L"0";  // also for -0
  char buffer[64];
  // to_chars with a precision already trims trailing zeros and picks the exponent form itself. The
  // loop only raises its 'e' to 'E', so 1e-05 becomes 1E-05.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  std::wstring text = Widen(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
  for (wchar_t& c : text)
    if (c == L'e') c = L'E';
  return text;
}

HRESULT FormatDate(DATE date, std::wstring& text) {
  std::tm t{};
  if (!LocalTimeFromDate(date, t)) return DISP_E_OVERFLOW;
  // tm_year -1, tm_mon 11 and tm_mday 30 mean 30 December 1899, which prints as a time alone: 0.5
  // gives "12:00:00 PM" and 1.0 gives "12/31/1899".
  const bool day_zero = t.tm_year == -1 && t.tm_mon == 11 && t.tm_mday == 30;
  const bool midnight = t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0;
  text.clear();
  if (!day_zero) {
    text += FormatInteger(t.tm_mon + 1) + L'/' + FormatInteger(t.tm_mday) + L'/' + FormatInteger(t.tm_year + 1900L);
    if (midnight) return S_OK;
    text += L' ';
  }
  // Hours 0 and 12 both print as 12, with AM or PM taken from the 24-hour value.
  const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  text += FormatInteger(hour12) + L':';
  if (t.tm_min < 10) text += L'0';
  text += FormatInteger(t.tm_min) + L':';
  if (t.tm_sec < 10) text += L'0';
  text += FormatInteger(t.tm_sec);
  text += t.tm_hour < 12 ? L" AM" : L" PM";
  return S_OK;
}

HRESULT ParseNumber(std::wstring_view text, double& value) {
  text = Trim(text);
  std::string ascii;
  ascii.reserve(text.size());
  std::size_t i = 0;
  // Copies the accepted characters into an ASCII string while checking the grammar. " -.5e3 "
  // becomes "-.5e3" and reads as -500, while ".", "1e" and "1x" are type mismatches.
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ascii += static_cast<char>(text[i++]);
  std::size_t mantissa_digits = 0;
  while (i < text.size() && IsDigit(text[i])) ascii += static_cast<char>(text[i++]), ++mantissa_digits;
  if (i < text.size() && text[i] == L'.') {
    ascii += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) ascii += static_cast<char>(text[i++]), ++mantissa_digits;
  }
  if (mantissa_digits == 0) return DISP_E_TYPEMISMATCH;
  if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    ascii += 'e';
    ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ascii += static_cast<char>(text[i++]);
    std::size_t exponent_digits = 0;
    while (i < text.size() && IsDigit(text[i])) ascii += static_cast<char>(text[i++]), ++exponent_digits;
    if (exponent_digits == 0) return DISP_E_TYPEMISMATCH;
  }
  if (i != text.size()) return DISP_E_TYPEMISMATCH;
  // The text is checked to be a plain decimal number, so strtod in the "C"
  // locale reads exactly it; only overflow remains (underflow gives 0).
  const double parsed = strtod_l(ascii.c_str(), nullptr, CLocale());
  // Text such as "1e400" reads as infinity and is reported as an overflow.
  if (std::isinf(parsed)) return DISP_E_OVERFLOW;
  value = parsed;
  return S_OK;
}

HRESULT ParseBool(std::wstring_view text, bool& value) {
  const std::wstring_view trimmed = Trim(text);
  // The words are tried before numbers, so "yes" falls through to ParseNumber and is a mismatch,
  // while "0.0" gives false.
  if (EqualsIgnoringCase(trimmed, "true")) {
    value = true;
    return S_OK;
  }
  if (EqualsIgnoringCase(trimmed, "false")) {
    value = false;
    return S_OK;
  }
  double number = 0;
  const HRESULT hr = ParseNumber(trimmed, number);
  if (FAILED(hr)) return hr;
  value = number != 0;
  return S_OK;
}

HRESULT ParseDate(std::wstring_view text, DATE& date) {
  text = Trim(text);
  std::tm t{};
  t.tm_year = -1, t.tm_mon = 11, t.tm_mday = 30;  // day 0: a time alone
  std::size_t pos = 0;
  const bool has_date = ReadDate(text, pos, t);
  // A date followed by more text needs at least one space before the time: "1/2/2000 3:04" parses,
  // but "2000-01-02T03:04" does not.
  if (has_date && pos < text.size()) {
    const std::size_t before = pos;
    SkipSpace(text, pos);
    if (pos == before) return DISP_E_TYPEMISMATCH;
  }
  // Without a date, the whole text must be a time read from the start.
  if ((!has_date || pos < text.size()) && !ReadTime(text, pos, t)) return DISP_E_TYPEMISMATCH;
  if (pos != text.size()) return DISP_E_TYPEMISMATCH;
  // A date that DateFromLocalTime refuses is a type mismatch, not an overflow.
  return DateFromLocalTime(t, date) ? S_OK : DISP_E_TYPEMISMATCH;
}

}  // namespace tf::com_detail
