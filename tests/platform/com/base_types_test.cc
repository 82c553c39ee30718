/*
 * Checks the platform's basic automation types through their public calls: GUID parsing and
 * formatting, BSTR lengths and embedded zeros, UTF-8 and wide text conversion with locale-free
 * upper-casing, and the two-way conversion between a broken-down local time and an automation
 * DATE. Where a system call does the same job, the test checks that the tf helper and that call
 * agree. For example, a GUID parsed by tf::GuidFromString must come back unchanged through
 * StringFromGUID2 and IIDFromString. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "tfplatform/com/bstr.h"
#include "tfplatform/com/date.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unknown.h"

namespace {

TEST(Guid, ParsesFormatsAndNamesInterfaces) {
  constexpr GUID kUnknown = tf::MakeGuid("00000000-0000-0000-C000-000000000046");
  // MakeGuid runs at compile time here, so a wrong parse would stop the build rather than fail a
  // test.
  static_assert(kUnknown == IID_IUnknown);
  EXPECT_EQ(tf::GuidToString(__uuidof(IUnknown)), "{00000000-0000-0000-C000-000000000046}");
  GUID parsed{};
  ASSERT_TRUE(tf::GuidFromString("{6B29FC40-CA47-1067-B31D-00DD010662DA}", parsed));
  EXPECT_EQ(tf::GuidToString(parsed), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  // Each string is one flaw away from a valid GUID: empty, one hex digit short, a trailing
  // character where the closing brace belongs, a wrong separator, and a digit that is not hex.
  for (const char* bad : {"", "{6B29FC40-CA47-1067-B31D-00DD010662D}", "{6B29FC40-CA47-1067-B31D-00DD010662DAX",
                          "{6B29FC40+CA47-1067-B31D-00DD010662DA}", "{6B29FC40-CA47-1067-B31D-00DD010662DG}"})
    EXPECT_FALSE(tf::GuidFromString(bad, parsed)) << bad;
  // 38 characters for the braced form plus the terminating zero; the call at the end shows that a
  // buffer one short gives 0.
  wchar_t text[39];
  EXPECT_EQ(StringFromGUID2(parsed, text, 39), 39);
  IID back{};
  EXPECT_EQ(IIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, parsed);
  EXPECT_EQ(StringFromGUID2(parsed, text, 38), 0);
}

TEST(Bstr, CountsLengthsAndKeepsEmbeddedZeros) {
  // The length is passed explicitly, so the embedded zero is stored as data and SysStringLen
  // reports all 5 characters instead of stopping at it.
  BSTR text = SysAllocStringLen(L"ab\0cd", 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 5u);
  EXPECT_EQ(SysStringByteLen(text), 5u * sizeof(OLECHAR));
  EXPECT_EQ(text[2], L'\0');
  // A terminator follows the counted characters even though the text holds a zero of its own.
  EXPECT_EQ(text[5], L'\0');
  // The source points into the buffer being replaced, so the new text must be copied before the
  // old one is freed; text + 3 is "cd".
  ASSERT_TRUE(SysReAllocString(&text, text + 3));  // source inside the old text
  EXPECT_EQ(std::wstring(text), L"cd");
  SysFreeString(text);

  BSTR empty = SysAllocString(L"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  // Null input gives null, a null BSTR has length 0, and freeing null is allowed.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);

  // An odd byte count: the byte length is kept exactly as given.
  BSTR odd = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(odd), 3u);
  EXPECT_EQ(SysStringLen(odd), 0u);
  SysFreeString(odd);
}

TEST(Text, ConvertsUtf8AndUpperCasesWithoutLocale) {
  // The two-byte UTF-8 sequence becomes one wide character.
  EXPECT_EQ(tf::Utf8ToWide("Motor \xC3\xA4"), L"Motor \u00E4");
  EXPECT_EQ(tf::WideToUtf8(L"\u00E4\u20AC"), "\xC3\xA4\xE2\x82\xAC");
  EXPECT_EQ(tf::ToUpperUtf8("c:\\data\\Plant.ssd"), "C:\\DATA\\PLANT.SSD");
  // ß has no one-character capital and stays as it is, while ä becomes Ä (C3 84); ASCII letters
  // around them are upper-cased.
  EXPECT_EQ(tf::ToUpperUtf8("stra\xC3\x9F"
                            "e \xC3\xA4"),
            "STRA\xC3\x9F"
            "E \xC3\x84");
  // A byte that is not UTF-8 survives a round trip.
  const std::string raw = "A\xE4Z";
  // The stray byte is not valid UTF-8, yet converting it to wide text and back gives the same
  // bytes.
  EXPECT_EQ(tf::WideToUtf8(tf::Utf8ToWide(raw)), raw);
  EXPECT_EQ(tf::ToUpperUtf8("a\xE4z"), "A\xE4Z");
  // Utf8PrefixLength gives the byte count of the first n characters: one two-byte character gives
  // 2, and asking for more characters than exist gives the whole length.
  EXPECT_EQ(tf::Utf8PrefixLength("\xC3\xA4\xC3\xB6x", 1), 2u);
  EXPECT_EQ(tf::Utf8PrefixLength("ab", 5), 2u);
  EXPECT_EQ(tf::Utf8Length("\xC3\xA4\xC3\xB6x"), 3u);
}

TEST(Date, ConvertsAutomationDates) {
  struct Case {
    int year, month, day, hour, minute, second;
    double date;
  };
  // Day 0 is 1899-12-30, and the time of day is a fraction of 86400 seconds, so 08:05 adds 29100 /
  // 86400 to day 38710. In -1.25 the day is -1 and 0.25 still means 06:00.
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {2005, 12, 24, 8, 5, 0, 38710.0 + (8 * 3600 + 5 * 60) / 86400.0},
      {1899, 12, 29, 6, 0, 0, -1.25},
      {1900, 1, 1, 12, 0, 0, 2.5},
      {9999, 12, 31, 23, 59, 59, 2958465.0 + 86399 / 86400.0},
  };
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900, t.tm_mon = c.month - 1, t.tm_mday = c.day;
    t.tm_hour = c.hour, t.tm_min = c.minute, t.tm_sec = c.second;
    // Preset so that a call that reported success without writing would fail the comparison.
    DATE date = -99;
    ASSERT_TRUE(tf::DateFromLocalTime(t, date)) << c.year;
    EXPECT_DOUBLE_EQ(date, c.date) << c.year;
    std::tm back{};
    ASSERT_TRUE(tf::LocalTimeFromDate(c.date, back));
    EXPECT_EQ(back.tm_year, t.tm_year);
    EXPECT_EQ(back.tm_mon, t.tm_mon);
    EXPECT_EQ(back.tm_mday, t.tm_mday);
    EXPECT_EQ(back.tm_hour, t.tm_hour);
    EXPECT_EQ(back.tm_min, t.tm_min);
    EXPECT_EQ(back.tm_sec, t.tm_sec);
  }
  std::tm bad{};
  // tm_mon counts from 0, so 1 is February.
  bad.tm_year = 2005 - 1900, bad.tm_mon = 1, bad.tm_mday = 29;  // 2005 is no leap year
  DATE date;
  EXPECT_FALSE(tf::DateFromLocalTime(bad, date));
  std::tm ignored;
  // Far beyond 9999-12-31, the last day in the table, so it is rejected.
  EXPECT_FALSE(tf::LocalTimeFromDate(1e9, ignored));
  SYSTEMTIME st{};
  ASSERT_TRUE(VariantTimeToSystemTime(38710.0, &st));
  // The system conversion must agree with the table on the weekday.
  EXPECT_EQ(st.wDayOfWeek, 6);  // 24 December 2005 was a Saturday
}

TEST(Date, CountsCalendarDaysAcrossCenturiesAndLeapYears) {
  struct Case {
    int year, month, day, hour;
    double date;
    int weekday;   // 0 = Sunday
    int year_day;  // from 0
  };
  // For 1800-06-15 18:00 a plain linear count would give -36357 + 0.75 = -36356.25; the automation
  // value is -36357.75: the day's sign with the time fraction added to its magnitude.
  const Case
      cases[] =
          {
              {100, 1, 1, 0, -657434.0, 5, 0},  // the first day there is
              {1600, 2, 29, 0, -109512.0, 2, 59},
              {1800, 6, 15, 18, -36357.75, 0, 165},  // before 1899-12-30: the fraction counts forward
              {1899, 12, 29, 0, -1.0, 5, 362},
              {1900, 2, 28, 0, 60.0, 3, 58},  // 1900 is no leap year: no 29 February between
              {1900, 3, 1, 0, 61.0, 4, 59},
              {2000, 2, 29, 0, 36585.0, 2, 59},
              {2000, 3, 1, 6, 36586.25, 3, 60},
              {2024, 12, 31, 0, 45657.0, 2, 365},
          };
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900, t.tm_mon = c.month - 1, t.tm_mday = c.day, t.tm_hour = c.hour;
    DATE date = -99;
    ASSERT_TRUE(tf::DateFromLocalTime(t, date)) << c.year;
    EXPECT_DOUBLE_EQ(date, c.date) << c.year;
    std::tm back{};
    ASSERT_TRUE(tf::LocalTimeFromDate(c.date, back)) << c.year;
    EXPECT_EQ(back.tm_year, t.tm_year) << c.year;
    EXPECT_EQ(back.tm_mon, t.tm_mon) << c.year;
    EXPECT_EQ(back.tm_mday, t.tm_mday) << c.year;
    EXPECT_EQ(back.tm_hour, t.tm_hour) << c.year;
    // Weekday and year day are filled on the way back, so the conversion computes them itself;
    // 2024-12-31 is day 365 because 2024 is a leap year.
    EXPECT_EQ(back.tm_wday, c.weekday) << c.year;
    EXPECT_EQ(back.tm_yday, c.year_day) << c.year;
  }
  struct Field {
    int year, month, day;
  };
  // Each field is out of range: 29 February in the century years 1900 and 2100, 31 April, days 0,
  // 32 and 257, month 13, and years outside 100..9999. DateFromLocalTime rejects them rather than
  // rolling them over as mktime does.
  for (const Field& f :
       {Field{1900, 2, 29}, Field{2100, 2, 29}, Field{2023, 4, 31}, Field{2024, 1, 0}, Field{2024, 1, 32},
        Field{2024, 1, 257}, Field{2024, 13, 1}, Field{99, 12, 31}, Field{10000, 1, 1}}) {
    std::tm t{};
    t.tm_year = f.year - 1900, t.tm_mon = f.month - 1, t.tm_mday = f.day;
    DATE date;
    EXPECT_FALSE(tf::DateFromLocalTime(t, date)) << f.year << "-" << f.month << "-" << f.day;
  }
  std::tm ignored;
  // One day before 0100-01-01, the earliest date in the table, must fail.
  EXPECT_FALSE(tf::LocalTimeFromDate(-657434.0 - 1.0, ignored));
}

}  // namespace
