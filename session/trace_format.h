// Formatting of trace texts written in the old platform's printf conventions,
// so that the bytes written are the ones the text means on Linux as well:
//
//   %s, %hs        a multibyte (UTF-8) text; a null pointer gives "(null)"
//   %ws, %ls, %S   a wide text (wchar_t*), written as UTF-8; precision and
//                  width count characters; a null pointer gives "(null)"
//   %c, %hc        a character (int)
//   %wc, %lc, %C   a wide character, written as UTF-8
//   %d %i %u %o %x %X         int-sized (32-bit) integers
//   %ld %li %lu %lo %lx %lX   the same: `long` was 32-bit, so the argument is
//                             read as a 32-bit value ("%08lX" gives 8 digits)
//   %I32d ...                 32-bit as well
//   %lld %I64d %qd ...        64-bit; %hd / %hhd short / char; %jd %zd %td
//                             intmax_t / ssize_t / ptrdiff_t
//   %f %F %e %E %g %G %a %A   double (with L: long double), as glibc prints
//                             them ("%e" of 100 gives "1.000000e+02")
//   %p             a pointer, as glibc prints it
//   %%             one "%"
//
// Flags (- + blank # 0 '), a width and a precision (digits or "*") apply as
// in C. "%n" consumes its pointer argument and stores nothing. A conversion
// that is none of the above is copied to the output as it stands and takes
// no argument.
//
// Wide texts are converted by tf::WideToUtf8, never through the process
// locale, so the output does not depend on LC_CTYPE.
#pragma once

#include <cstdarg>
#include <string>

namespace tfs {

// The formatted text. Never throws except std::bad_alloc.
std::string FormatTraceTextV(const char* format, std::va_list args);
std::string FormatTraceText(const char* format, ...);

}  // namespace tfs
