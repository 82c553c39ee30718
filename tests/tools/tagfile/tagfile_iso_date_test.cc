// Dates given to tagfile in ISO 8601 form: local time as written, a moment
// with a zone turned into local time, anything else refused.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <ctime>
#include <optional>
#include <string>

#include "tfplatform/com/date.h"
#include "tools/tagfile/iso_date.h"

namespace tagfile_test {
namespace {

// Builds the expected DATE from local clock fields in whatever TZ the fixture set; when the
// conversion fails, the failure is recorded and 0 is returned.
DATE Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  DATE date = 0;
  EXPECT_TRUE(tf::DateFromLocalTime(fields, date));
  return date;
}

// Central European time without the time-zone database: UTC+1, in summer
// UTC+2.
class IsoDateTest : public ::testing::Test {
 protected:
  // Keeps the caller's TZ so TearDown can put it back. The POSIX rule that follows sets UTC+1
  // ("CET-1"), switching to UTC+2 from the last Sunday of March until 03:00 on the last Sunday of
  // October; tzset makes the C library read TZ again.
  void SetUp() override {
    if (const char* zone = ::getenv("TZ")) saved_ = zone;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(IsoDateTest, ReadsLocalTimesAndMomentsWithTheirZone) {
  struct Case {
    const char* text;
    DATE expected;
  };
  // Worked cases: 08:30Z in December is 09:30 at UTC+1, but in July it is 10:30 at UTC+2; 03:00 at
  // -06:30 is 09:30 UTC, so 10:30 local; 23:30Z on 31 December rolls over into the next year.
  const Case cases[] = {
      {"2026-12-16", Local(2026, 12, 16)},
      {"2026-12-16T09:30", Local(2026, 12, 16, 9, 30)},
      {"2026-12-16 09:30:15", Local(2026, 12, 16, 9, 30, 15)},
      {"2024-02-29T23:59:59", Local(2024, 2, 29, 23, 59, 59)},
      {"0100-01-01", Local(100, 1, 1)},
      {"1899-12-29T06:00:00", Local(1899, 12, 29, 6)},
      {"2026-12-16T08:30:00Z", Local(2026, 12, 16, 9, 30)},
      {"2026-07-16T08:30:00Z", Local(2026, 7, 16, 10, 30)},
      {"2026-12-16T09:30:00+01:00", Local(2026, 12, 16, 9, 30)},
      {"2026-12-16T03:00-0630", Local(2026, 12, 16, 10, 30)},
      {"2026-12-16T23:30+00", Local(2026, 12, 17, 0, 30)},
      {"2026-12-31T23:30:00Z", Local(2027, 1, 1, 0, 30)},
  };
  for (const Case& c : cases) {
    const std::optional<DATE> read = tagfile::ParseIsoDate(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    // EXPECT_DOUBLE_EQ compares the two values as doubles within four units in the last place.
    EXPECT_DOUBLE_EQ(*read, c.expected) << c.text;
  }
}

TEST_F(IsoDateTest, RefusesWhatIsNoDateOrOutOfRange) {
  // Refused: incomplete dates and times, one-digit hours or offsets, 30 February, 29 February of a
  // common year, hour 24 and second 60, years before 0100 (0100 itself is accepted), a leading
  // sign, fractions, surrounding blanks, full-width digits, and offsets out of range or following
  // a Z.
  for (const char* text : {"",
                           "2026",
                           "2026-12",
                           "16.12.2026",
                           "2026-12-16T",
                           "2026-12-16T9:30",
                           "2026-12-16T09",
                           "2026-12-16T09:30:",
                           "2026-12-16X09:30",
                           "2026-02-30",
                           "2025-02-29",
                           "2026-13-01",
                           "2026-00-10",
                           "2026-12-16T24:00",
                           "2026-12-16T23:60",
                           "2026-12-16T23:59:60",
                           "0099-12-31",
                           "+2026-12-16",
                           "2026-12-16T09:30Z+01",
                           "2026-12-16T09:30+24:00",
                           "2026-12-16T09:30+01:60",
                           "2026-12-16T09:30+1",
                           "2026-12-16T09:30:00.5",
                           "2026-12-16T09:30 ",
                           " 2026-12-16",
                           "２０２６-12-16"}) {
    EXPECT_EQ(tagfile::ParseIsoDate(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tagfile_test
