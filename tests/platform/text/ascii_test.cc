#include "tfplatform/text/ascii.h"

#include <gtest/gtest.h>

namespace tf::text {
namespace {

TEST(AsciiCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ToAsciiUpper("azAZ09_@[`{ \xC3\xA4"), "AZAZ09_@[`{ \xC3\xA4");
  EXPECT_EQ(AsciiLower('@'), '@');
  EXPECT_EQ(AsciiLower('['), '[');
  EXPECT_EQ(AsciiLower('Q'), 'q');
  EXPECT_TRUE(EqualsIgnoringAsciiCase("IVAR2", "ivar2"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("IVAR2", "ivar"));
  // Outside ASCII the bytes must match: "\xC3\x84" is upper-case A umlaut.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\xA4", "\xC3\x84"));
  EXPECT_TRUE(IsAscii("plain\x7F"));
  EXPECT_FALSE(IsAscii("\xC3\xA4"));
}

}  // namespace
}  // namespace tf::text
