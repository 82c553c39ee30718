/*
 * Formats trace lines printf-style without ever handing the whole format to the C library.
 * FormatTraceTextV walks the format, copies literal text, and parses each conversion into a Spec
 * of flags, width, precision and length. AppendConversion then reads exactly one argument of the
 * size that length names, and either rebuilds a single-conversion format for snprintf or, for wide
 * texts and characters, converts to UTF-8 and pads itself. A conversion it does not know is copied
 * as written without reading its value, and %n reads its pointer but stores nothing.
 */
#include "session/trace_format.h"

#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "tfplatform/com/text.h"

namespace tfs {

namespace {

// The argument size a conversion reads, from its length modifier.
enum class Size { kDefault, kChar, kShort, kOldLong, kLongLong, kIntMax, kSize, kPtrDiff, kLongDouble, kWide };

// One parsed conversion; the flags are kept as their characters so that CSpec can hand them back
// to snprintf unchanged.
struct Spec {
  std::string flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  Size size = Size::kDefault;
};

bool LeftAligned(const Spec& spec) { return spec.flags.find('-') != std::string::npos; }

// Reads decimal digits; a value past INT_MAX saturates (such a width is a
// mistake, not an attack: the format texts are the system's own).
int ReadNumber(const char*& p) {
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > INT_MAX) value = INT_MAX;
    ++p;
  }
  return static_cast<int>(value);
}

Size ReadSize(const char*& p) {
  auto take = [&p](std::string_view text) {
    if (std::strncmp(p, text.data(), text.size()) != 0) return false;
    p += text.size();
    return true;
  };
  // Longer modifiers are tried first, "hh" before "h" and "ll" before "l", else "%lld" would be
  // read as "l" followed by an unknown conversion 'l'.
  if (take("hh")) return Size::kChar;
  if (take("h")) return Size::kShort;
  if (take("ll") || take("I64") || take("q")) return Size::kLongLong;
  // The old platform's `long` (and its I32) is 32-bit: read as int.
  if (take("l") || take("I32")) return Size::kOldLong;
  if (take("L")) return Size::kLongDouble;
  if (take("j")) return Size::kIntMax;
  if (take("z") || take("I")) return Size::kSize;
  if (take("t")) return Size::kPtrDiff;
  if (take("w")) return Size::kWide;
  return Size::kDefault;
}

// "%<flags><width>.<precision><length><conversion>" for the C library.
std::string CSpec(const Spec& spec, std::string_view length, char conversion) {
  // Example: flags "-", width 8, precision 2, length "ll" and conversion 'd' give "%-8.2lld".
  std::string text = "%" + spec.flags;
  if (spec.width >= 0) text += std::to_string(spec.width);
  if (spec.precision >= 0) text.append(".").append(std::to_string(spec.precision));
  text.append(length);
  text += conversion;
  return text;
}

// Appends one value formatted by the C library with a single conversion.
template <typename T>
void AppendC(std::string& out, const std::string& spec, T value) {
  char buffer[128];
  // snprintf returns the length the whole output needs even when it cut it at the buffer, so n
  // tells whether the stack copy is complete.
  const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  const std::size_t old = out.size();
  // The extra byte takes snprintf's terminating zero, which the second resize trims off again.
  out.resize(old + static_cast<std::size_t>(n) + 1);
  std::snprintf(out.data() + old, static_cast<std::size_t>(n) + 1, spec.c_str(), value);
  out.resize(old + static_cast<std::size_t>(n));
}

// Pads a converted text to the width, counting characters.
void AppendPadded(std::string& out, const Spec& spec, std::string_view text, std::size_t characters) {
  // Example: width 6 and a text of 2 characters give 4 spaces; a width not above the count gives
  // none.
  const std::size_t pad =
      spec.width > 0 && static_cast<std::size_t>(spec.width) > characters ? spec.width - characters : 0;
  if (!LeftAligned(spec)) out.append(pad, ' ');
  out.append(text);
  if (LeftAligned(spec)) out.append(pad, ' ');
}

void AppendWideText(std::string& out, const Spec& spec, const wchar_t* text) {
  // A null pointer prints as "(null)", as the narrow branch does.
  std::wstring_view chars = text != nullptr ? std::wstring_view(text) : std::wstring_view(L"(null)");
  if (spec.precision >= 0 && chars.size() > static_cast<std::size_t>(spec.precision))
    chars = chars.substr(0, static_cast<std::size_t>(spec.precision));
  // Precision and width count wide characters, not the UTF-8 bytes they turn into, which is why
  // the padding is done here rather than by snprintf.
  AppendPadded(out, spec, tf::WideToUtf8(chars), chars.size());
}

void AppendSigned(std::string& out, const Spec& spec, char conversion, std::va_list& ap) {
  switch (spec.size) {
    case Size::kChar:
      // Char and short arguments arrive promoted to int, so they are read as int and narrowed; the
      // "hh" or "h" in the spec narrows the same way when printing.
      return AppendC(out, CSpec(spec, "hh", conversion), static_cast<signed char>(va_arg(ap, int)));
    case Size::kShort:
      return AppendC(out, CSpec(spec, "h", conversion), static_cast<short>(va_arg(ap, int)));
    case Size::kLongLong:
      return AppendC(out, CSpec(spec, "ll", conversion), va_arg(ap, long long));
    case Size::kIntMax:
      return AppendC(out, CSpec(spec, "j", conversion), va_arg(ap, std::intmax_t));
    case Size::kSize:
      // ssize_t is read as the signed type of size_t's width, matching what "%zd" prints.
      return AppendC(out, CSpec(spec, "z", conversion), va_arg(ap, ssize_t));
    case Size::kPtrDiff:
      return AppendC(out, CSpec(spec, "t", conversion), va_arg(ap, std::ptrdiff_t));
    default:
      // Default, kOldLong, kLongDouble and kWide all read a plain int here.
      return AppendC(out, CSpec(spec, "", conversion), va_arg(ap, int));
  }
}

void AppendUnsigned(std::string& out, const Spec& spec, char conversion, std::va_list& ap) {
  switch (spec.size) {
    case Size::kChar:
      return AppendC(out, CSpec(spec, "hh", conversion), static_cast<unsigned char>(va_arg(ap, unsigned)));
    case Size::kShort:
      return AppendC(out, CSpec(spec, "h", conversion), static_cast<unsigned short>(va_arg(ap, unsigned)));
    case Size::kLongLong:
      return AppendC(out, CSpec(spec, "ll", conversion), va_arg(ap, unsigned long long));
    case Size::kIntMax:
      return AppendC(out, CSpec(spec, "j", conversion), va_arg(ap, std::uintmax_t));
    case Size::kSize:
      return AppendC(out, CSpec(spec, "z", conversion), va_arg(ap, std::size_t));
    case Size::kPtrDiff:
      // Read as ptrdiff_t's size; printed unsigned.
      return AppendC(out, CSpec(spec, "z", conversion), static_cast<std::size_t>(va_arg(ap, std::ptrdiff_t)));
    default:
      return AppendC(out, CSpec(spec, "", conversion), va_arg(ap, unsigned));
  }
}

// Formats one conversion whose spec and conversion character are read;
// false when the conversion is unknown (nothing appended, no argument read).
bool AppendConversion(std::string& out, const Spec& spec, char conversion, std::va_list& ap) {
  // Both "l" and "w" make %s and %c take wide arguments; %S and %C take them whatever the length.
  const bool wide = spec.size == Size::kWide || spec.size == Size::kOldLong;
  switch (conversion) {
    case 'd':
    case 'i':
      AppendSigned(out, spec, conversion, ap);
      return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      AppendUnsigned(out, spec, conversion, ap);
      return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      // Only "L" reads a long double; a float argument arrives promoted to double.
      if (spec.size == Size::kLongDouble)
        AppendC(out, CSpec(spec, "L", conversion), va_arg(ap, long double));
      else
        AppendC(out, CSpec(spec, "", conversion), va_arg(ap, double));
      return true;
    case 's':
    case 'S':
      if (wide || conversion == 'S') {
        AppendWideText(out, spec, va_arg(ap, const wchar_t*));
      } else {
        const char* text = va_arg(ap, const char*);
        // A narrow text goes to snprintf with flags, width and precision, which there count bytes.
        AppendC(out, CSpec(spec, "", 's'), text != nullptr ? text : "(null)");
      }
      return true;
    case 'c':
    case 'C':
      if (wide || conversion == 'C') {
        // A wide character arrives promoted to wint_t; it is narrowed back to wchar_t, encoded as
        // UTF-8 and counted as one character for the width.
        const wchar_t c = static_cast<wchar_t>(va_arg(ap, wint_t));
        AppendPadded(out, spec, tf::WideToUtf8(std::wstring_view(&c, 1)), 1);
      } else {
        AppendC(out, CSpec(spec, "", 'c'), va_arg(ap, int));
      }
      return true;
    case 'p':
      AppendC(out, CSpec(spec, "", 'p'), va_arg(ap, void*));
      return true;
    case 'n':
      // Never stores through the pointer.
      (void)va_arg(ap, void*);
      return true;
    default:
      // Returning before any va_arg keeps the argument list in step for the conversions that
      // follow.
      return false;
  }
}

}  // namespace

std::string FormatTraceTextV(const char* format, std::va_list args) {
  std::string out;
  if (format == nullptr) return out;
  std::va_list ap;
  // Working on a copy leaves the caller's list untouched; the va_end below pairs with this
  // va_copy.
  va_copy(ap, args);
  const char* p = format;
  while (*p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      out.append(p);
      break;
    }
    out.append(p, static_cast<std::size_t>(percent - p));
    p = percent + 1;
    // "%%" gives one percent sign and reads no argument.
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    Spec spec;
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) spec.flags += *p++;
    if (*p == '*') {
      ++p;
      // The width comes from the next int argument, before the value itself; a negative one means
      // left alignment, so -5 gives the flag '-' and width 5, and INT_MIN, whose negation would
      // overflow, becomes INT_MAX.
      const int width = va_arg(ap, int);
      if (width < 0) {
        spec.flags += '-';
        spec.width = width == INT_MIN ? INT_MAX : -width;
      } else {
        spec.width = width;
      }
    } else if (*p >= '0' && *p <= '9') {
      spec.width = ReadNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        const int precision = va_arg(ap, int);
        // A negative precision from the argument counts as none, so the value prints in full.
        spec.precision = precision < 0 ? -1 : precision;
      } else {
        // A '.' followed by no digits reads 0: "%.s" prints an empty text.
        spec.precision = ReadNumber(p);
      }
    }
    spec.size = ReadSize(p);
    if (*p == '\0') {
      // An unfinished conversion at the end stands as written.
      out.append(percent);
      break;
    }
    const char conversion = *p++;
    // An unknown conversion is copied from its percent sign through its character: "%5y" stays
    // "%5y".
    if (!AppendConversion(out, spec, conversion, ap)) out.append(percent, static_cast<std::size_t>(p - percent));
  }
  va_end(ap);
  return out;
}

std::string FormatTraceText(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text;
  try {
    // The catch makes sure va_end runs when formatting throws, such as std::bad_alloc, before the
    // exception goes on to the caller.
    text = FormatTraceTextV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return text;
}

}  // namespace tfs
