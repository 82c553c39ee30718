/*
 * Checks FormatTraceText, which takes a printf-style format and its arguments and returns the
 * formatted std::string. One table of cases, built in the "C" locale, covers narrow and wide
 * texts, characters, integers of several sizes and prefixes, doubles and malformed conversions.
 * Each case holds the result already computed next to the bytes expected, and one test compares
 * them all. Separate tests cover %n, a null format and output far longer than any small fixed
 * buffer.
 */
#include "session/trace_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "tfplatform/com/status.h"

namespace tfs {

namespace {

// One row of the table: format names the case in failure messages, actual is the text
// FormatTraceText already returned and expected is the bytes it must equal.
struct FormatCase {
  const char* format;
  std::string actual;
  std::string expected;
};

// Each case is formatted in the "C" locale, where the C library's own "%ls"
// cannot write a character beyond ASCII: the wide texts below come out as
// UTF-8 only because they are converted explicitly.
std::vector<FormatCase> Cases() {
  // The locale must be set here because every case is formatted while the returned list is built,
  // after this line.
  std::setlocale(LC_ALL, "C");
  // The value has its top bit set, so as a 32-bit HRESULT it is negative; the %08lX and %x cases
  // show it printed as unsigned hex, "C0048101" and "c0048101".
  const HRESULT no_such_item = TF_HR(0xC0048101);
  return {
      // Texts.
      {"%s", FormatTraceText("  '%s': not found.\n", "PLC1\\MOTOR"), "  'PLC1\\MOTOR': not found.\n"},
      {"%s utf-8",
       FormatTraceText("%s",
                       "Gr\xC3\xBC\xC3\x9F"
                       "e"),
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"%ws", FormatTraceText("> CTagFileServer2::put_TagFile = %ws\n", L"c:\\data\\Plant.ssd"),
       "> CTagFileServer2::put_TagFile = c:\\data\\Plant.ssd\n"},
      {"%ws beyond ASCII", FormatTraceText("'%ws'", L"Gr\u00FC\u00DFe \u20AC"),
       "'Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC'"},
      {"%ls", FormatTraceText("%ls", L"\u00FC"), "\xC3\xBC"},
      {"%S", FormatTraceText("%S", L"\u00FC"), "\xC3\xBC"},
      {"%hs", FormatTraceText("%hs", "narrow"), "narrow"},
      {"%.3ws counts characters", FormatTraceText("%.3ws|", L"\u00FC\u00FC\u00FCx"), "\xC3\xBC\xC3\xBC\xC3\xBC|"},
      {"%6ws pads by characters", FormatTraceText("%6ws|", L"\u00FC"), "     \xC3\xBC|"},
      {"%-4ws", FormatTraceText("%-4ws|", L"ab"), "ab  |"},
      {"%ws null", FormatTraceText("%ws", static_cast<const wchar_t*>(nullptr)), "(null)"},
      {"%s null", FormatTraceText("%s", static_cast<const char*>(nullptr)), "(null)"},
      {"%-6s|%6s", FormatTraceText("%-6s|%6s", "ab", "cd"), "ab    |    cd"},
      {"%.*s", FormatTraceText("%.*s", 2, "abcdef"), "ab"},
      {"%c", FormatTraceText("%c%c", 'O', 'K'), "OK"},
      {"%wc", FormatTraceText("%wc", L'\u20AC'), "\xE2\x82\xAC"},
      {"%lc", FormatTraceText("%lc", L'\u00FC'), "\xC3\xBC"},
      {"%C", FormatTraceText("%C", L'\u00FC'), "\xC3\xBC"},
      // Integers: the old platform's long is 32-bit.
      {"%08lX", FormatTraceText("lRetVal = 0x%08lX", no_such_item), "lRetVal = 0xC0048101"},
      {"%08lX small", FormatTraceText("%08lX", S_FALSE), "00000001"},
      {"%lx", FormatTraceText("%lx", E_FAIL), "80004005"},
      {"%li negative", FormatTraceText("%li", -1), "-1"},
      {"%lu", FormatTraceText("%lu", -1), "4294967295"},
      {"%ld", FormatTraceText("%ld", INT32_MIN), "-2147483648"},
      {"%I32X", FormatTraceText("%I32X", E_FAIL), "80004005"},
      {"%X", FormatTraceText("return %X\n", E_FAIL), "return 80004005\n"},
      {"%x", FormatTraceText("lRetVal = %x\n", S_FALSE), "lRetVal = 1\n"},
      {"%08x", FormatTraceText("%08x", 0), "00000000"},
      {"%08X", FormatTraceText("0x%08X", 0xAB), "0x000000AB"},
      {"%i", FormatTraceText("Ordering=%i", -3), "Ordering=-3"},
      {"%d", FormatTraceText("%d...%d", 0, 9), "0...9"},
      {"%5d|%-5d|%05d", FormatTraceText("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042"},
      {"%*d", FormatTraceText("%*d|", 4, 7), "   7|"},
      {"%*d negative width", FormatTraceText("%*d|", -4, 7), "7   |"},
      {"%+d", FormatTraceText("%+d", 5), "+5"},
      {"%hd", FormatTraceText("%hd", 70000), "4464"},
      {"%hhu", FormatTraceText("%hhu", 257), "1"},
      {"%lld", FormatTraceText("%lld", INT64_C(-5000000000)), "-5000000000"},
      {"%I64d", FormatTraceText("%I64d", INT64_C(5000000000)), "5000000000"},
      {"%llX", FormatTraceText("%llX", UINT64_C(0x1234567890)), "1234567890"},
      {"%zu", FormatTraceText("%zu", std::size_t{12}), "12"},
      {"%o", FormatTraceText("%o", 8), "10"},
      {"%#x", FormatTraceText("%#x", 255), "0xff"},
      // Doubles as glibc prints them.
      {"%e", FormatTraceText("|band:=%e,%e}", 0.0, 100.0), "|band:=0.000000e+00,1.000000e+02}"},
      {"%E", FormatTraceText("%E", -1.5e-7), "-1.500000E-07"},
      {"%f", FormatTraceText("EUHi = %f\n", 100.0), "EUHi = 100.000000\n"},
      {"%.2f", FormatTraceText("%.2f", 2.345), "2.35"},
      {"%lf", FormatTraceText("%lf", 1.0), "1.000000"},
      {"%g", FormatTraceText("%g", 0.0001), "0.0001"},
      {"%Lf", FormatTraceText("%Lf", 1.5L), "1.500000"},
      // The rest.
      {"%%", FormatTraceText("100%%"), "100%"},
      {"no conversion", FormatTraceText("> CTagFileServer2::Open()\n"), "> CTagFileServer2::Open()\n"},
      {"empty", FormatTraceText(""), ""},
      {"unknown conversion", FormatTraceText("%y %d", 7), "%y 7"},
      {"unfinished at the end", FormatTraceText("abc%"), "abc%"},
      {"unfinished with flags", FormatTraceText("abc%-5"), "abc%-5"},
      {"mixed", FormatTraceText("  return RuntimeName(%i) = %s; Error(%i) = %x\n", 2, "DB1,W0", 2, no_such_item),
       "  return RuntimeName(2) = DB1,W0; Error(2) = c0048101\n"},
      {"wide then narrow", FormatTraceText("%ws=%s;%ws", L"a", "b", L"c"), "a=b;c"},
  };
}

TEST(FormatTraceText, WritesTheBytesTheOldConventionsMean) {
  // All cases share this one test, so a failure names the case by its format field.
  for (const FormatCase& c : Cases()) EXPECT_EQ(c.actual, c.expected) << "case " << c.format;
}

// %n takes a pointer argument and writes nothing through it, yet still consumes it, so the %d
// after it reads 5 rather than the pointer.
TEST(FormatTraceText, PercentNStoresNothingAndKeepsTheArgumentsInStep) {
  int untouched = 12345;
  // "a%nb%d" gives "ab5": the pointer is neither printed nor stored to.
  EXPECT_EQ(FormatTraceText("a%nb%d", &untouched, 5), "ab5");
  EXPECT_EQ(untouched, 12345);
}

// A null format is not dereferenced; the result is an empty string.
TEST(FormatTraceText, NullFormatGivesNothing) { EXPECT_EQ(FormatTraceText(nullptr), ""); }

TEST(FormatTraceText, LongOutputIsWhole) {
  const std::string long_text(5000, 'x');
  const std::wstring long_wide(3000, L'\u00FC');
  // The wide text is 3000 characters of two UTF-8 bytes each, so the wide part alone is 6000
  // bytes.
  const std::string out = FormatTraceText("[%s][%ws][%300d]", long_text.c_str(), long_wide.c_str(), 1);
  // Worked size: "[" 1, the narrow text 5000, "][" 2, the wide text 6000, "][" 2, the number
  // padded to width 300, "]" 1, in all 11306 bytes.
  EXPECT_EQ(out.size(), 1 + 5000 + 2 + 6000 + 2 + 300 + 1);
  EXPECT_EQ(out.substr(0, 6), "[xxxxx");
  // Width 300 pads on the left with blanks, so the last three bytes are the blank before "1", the
  // "1" and "]".
  EXPECT_EQ(out.substr(out.size() - 3), " 1]");
}

}  // namespace

}  // namespace tfs
