/*
 * Tests the runtime_name text helpers that build parts of runtime names: access-right text,
 * printf-style exponent numbers, the attribute part with access rights and band, and the
 * connection bracket and name head. They also cover block and member addresses, array element
 * counts and the server chosen from a distribution table. Each helper is called directly with
 * table-driven cases. The exponent form is compared with snprintf "%e" in the C locale, and a
 * fixture switches LC_NUMERIC to a decimal-comma locale to show that the band ignores it.
 */
#include "namespace/runtime_name_grammar.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "tfserver/constants.h"

namespace tfs {

namespace {

using runtime_name::AppendAttributePart;
using runtime_name::AppendConnectionBracket;
using runtime_name::AppendExponentForm;
using runtime_name::AppendMemberAddress;
using runtime_name::EntryServerName;

std::string Exponent(double value) {
  std::string out;
  AppendExponentForm(out, value);
  return out;
}

std::string CExponent(double value) {
  // The test runs in the "C" locale unless a test switches it.
  char text[64];
  // "%e" writes six digits after the point, so 100.0 becomes 1.000000e+02.
  std::snprintf(text, sizeof text, "%e", value);
  return text;
}

TEST(RuntimeNameGrammarTest, AccessRights) {
  // Only 1, 2 and 3 have a text (W, R and RW); every other value gives an empty text.
  const std::vector<std::pair<long, std::string_view>> cases = {{1, "W"}, {2, "R"},  {3, "RW"}, {0, ""},
                                                                {4, ""},  {255, ""}, {-1, ""}};
  for (const auto& [access, rights] : cases) EXPECT_EQ(runtime_name::AccessRightsText(access), rights) << access;
}

TEST(RuntimeNameGrammarTest, ExponentFormIsWhatPrintfWritesInTheCLocale) {
  // Covers signed zero, integer and float limits, denormals, rounding at the seventh digit and
  // infinities. 9.9999995 rounds up to 1.000000e+01.
  const double values[] = {0.0,
                           -0.0,
                           100.0,
                           1.0,
                           -1.5,
                           65535.0,
                           4294967295.0,
                           -2147483648.0,
                           3.4028234663852886e38,
                           -3.4028234663852886e38,
                           DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           4.9406564584124654e-324,
                           1e-300,
                           0.1,
                           2.5e-7,
                           1.0000005,  // the seventh digit decides the rounding
                           9.9999995,  // carries into the exponent
                           123456789.0,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double value : values) EXPECT_EQ(Exponent(value), CExponent(value)) << value;
  EXPECT_EQ(Exponent(0.0), "0.000000e+00");
  EXPECT_EQ(Exponent(100.0), "1.000000e+02");
  EXPECT_EQ(Exponent(DBL_MAX), "1.797693e+308");
  // NaN is checked only against what snprintf writes.
  EXPECT_EQ(Exponent(std::numeric_limits<double>::quiet_NaN()), CExponent(std::numeric_limits<double>::quiet_NaN()));
}

TEST(RuntimeNameGrammarTest, AttributePart) {
  struct Case {
    long access;
    double low, high;
    std::string expected;
  };
  // Low and high are written in the order given, never sorted, so 1.5 and 0.25 stay as they are.
  // Access 0 leaves accessrights empty.
  const std::vector<Case> cases = {
      {3, 0.0, 100.0, "{accessrights:=RW|band:=0.000000e+00,1.000000e+02}"},
      {0, 0.0, 100.0, "{accessrights:=|band:=0.000000e+00,1.000000e+02}"},
      {1, -32768.0, 32767.0, "{accessrights:=W|band:=-3.276800e+04,3.276700e+04}"},
      {2, 1.5, 0.25, "{accessrights:=R|band:=1.500000e+00,2.500000e-01}"},
  };
  for (const Case& c : cases) {
    // The part is appended, so text already in the string is kept.
    std::string out = "prefix";
    AppendAttributePart(out, c.access, c.low, c.high);
    EXPECT_EQ(out, "prefix" + c.expected);
  }
}

// Runs with LC_NUMERIC set to the first decimal-comma locale installed, and
// restores the "C" locale afterwards.
class DecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tries common locale names in order; if none can be set, the test is skipped.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr) return;
    }
    GTEST_SKIP() << "no decimal-comma locale is installed";
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(DecimalCommaLocale, BandKeepsThePoint) {
  // Checking snprintf first shows that the locale took effect before the band is tested.
  ASSERT_EQ(CExponent(1.5), "1,500000e+00") << "the locale did not take effect";
  std::string out;
  AppendAttributePart(out, 3, 0.0, 100.0);
  EXPECT_EQ(out, "{accessrights:=RW|band:=0.000000e+00,1.000000e+02}");
}

TEST(RuntimeNameGrammarTest, ConnectionBracketForm) {
  // The part after the first backslash comes first, so S1\CP1 gives [CP1|S1]. An empty connection
  // still gives [|].
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"S1\\CP1", "[CP1|S1]"}, {"A\\B", "[B|A]"}, {"A", "[A|]"},         {"A\\B\\C", "[B|C|A]"}, {"", "[|]"},
      {"\\B", "[B|]"},         {"A\\", "[|A]"},   {"A|B\\C", "[B|C|A]"},
  };
  for (const auto& [connection, bracket] : cases) {
    std::string out;
    AppendConnectionBracket(out, connection);
    EXPECT_EQ(out, bracket) << connection;
  }
}

TEST(RuntimeNameGrammarTest, RuntimeNameHead) {
  std::string symbolic;
  // A symbolic resource gives only "_". Otherwise "_Vext:" is followed by the connection bracket.
  runtime_name::AppendRuntimeNameHead(symbolic, true, "S1\\CP1");
  EXPECT_EQ(symbolic, "_");
  std::string controller;
  runtime_name::AppendRuntimeNameHead(controller, false, "S1\\CP1");
  EXPECT_EQ(controller, "_Vext:[CP1|S1]");
}

TEST(RuntimeNameGrammarTest, SymbolicVextPathIsComparedExactly) {
  // The comparison is exact and case-sensitive, so even a trailing space fails.
  EXPECT_TRUE(runtime_name::IsSymbolicVextPath("<Symbolic>"));
  EXPECT_FALSE(runtime_name::IsSymbolicVextPath("<symbolic>"));
  EXPECT_FALSE(runtime_name::IsSymbolicVextPath("<Symbolic> "));
  EXPECT_FALSE(runtime_name::IsSymbolicVextPath(""));
}

TEST(RuntimeNameGrammarTest, BlockAddress) {
  // The block name is used only when it begins with uppercase DB. Otherwise the second argument is
  // returned, as for db10, FB1 and D.
  EXPECT_EQ(runtime_name::BlockAddress("DB10", "M10"), "DB10");
  EXPECT_EQ(runtime_name::BlockAddress("DBX", "M10"), "DBX");
  EXPECT_EQ(runtime_name::BlockAddress("db10", "M10"), "M10");
  EXPECT_EQ(runtime_name::BlockAddress("FB1", "DB7"), "DB7");
  EXPECT_EQ(runtime_name::BlockAddress("D", "DB7"), "DB7");
  EXPECT_EQ(runtime_name::BlockAddress("", ""), "");
}

TEST(RuntimeNameGrammarTest, ElementCount) {
  const std::vector<SHORT> none;
  // No dimensions count as one element, and each dimension multiplies by high - low + 1. So {0,1}
  // to {1,3} gives 2 × 3 = 6, and 5 to 2 gives -2 with no check.
  EXPECT_EQ(runtime_name::ElementCount(none, none), 1);
  const std::vector<SHORT> low = {0, 1}, high = {1, 3};
  EXPECT_EQ(runtime_name::ElementCount(low, high), 6);
  const std::vector<SHORT> wide_low = {-32768}, wide_high = {32767};
  EXPECT_EQ(runtime_name::ElementCount(wide_low, wide_high), 65536);
  const std::vector<SHORT> back_low = {5}, back_high = {2};
  EXPECT_EQ(runtime_name::ElementCount(back_low, back_high), -2);
}

TEST(RuntimeNameGrammarTest, MemberAddress) {
  struct Case {
    long data_type;
    std::int64_t offset;
    long size;
    std::optional<std::int64_t> elements;
    std::string expected;
  };
  // Offsets are in bits: 35 is byte 4 bit 3, and 320 is REAL40. A string's length is its size
  // minus 2 (256 gives 254). With an element count, DT shows total bytes: 64 bits is 8 bytes,
  // times 6 is 48.
  const std::vector<Case> cases = {
      {TYPE_BOOL, 35, 1, {}, "DB10,X4.3"},        {TYPE_STRING, 64, 256, {}, "DB10,STRING8.254"},
      {TYPE_DT, 0, 64, 6, "DB10,B0,48"},          {TYPE_DT, 16, 64, {}, "DB10,B2,8"},
      {TYPE_WORD, 16, 16, 10, "DB10,W2,10"},      {TYPE_WORD, 16, 16, {}, "DB10,W2"},
      {TYPE_BOOL, 8, 1, 16, "DB10,X1.0,16"},      {TYPE_STRING, 0, 12, 3, "DB10,STRING0.10,3"},
      {TYPE_REAL, 320, 32, {}, "DB10,REAL40"},    {TYPE_TIME, 24, 32, {}, "DB10,DINT3"},
      {TYPE_COUNTER, 0, 16, {}, "DB10,COUNTER0"}, {13, 8, 8, {}, "DB10,<invalid>1"},
      {TYPE_BOOL, -9, 1, {}, "DB10,X-1.-1"},  // division and remainder round toward zero
      {TYPE_BYTE, 7, 8, {}, "DB10,B0"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(AppendMemberAddress(out, "DB10", c.data_type, c.offset, c.size, c.elements));
    EXPECT_EQ(out, c.expected) << c.data_type << " at " << c.offset;
  }
  // Types with no address token return false and leave the output untouched.
  for (long tokenless : {30L, long{TYPE_STRUCT}, long{TYPE_BLOCK}, long{TYPE_SYMBOL}, 255L}) {
    std::string out = "kept";
    EXPECT_FALSE(AppendMemberAddress(out, "DB10", tokenless, 8, 8, {})) << tokenless;
    EXPECT_EQ(out, "kept");
  }
}

TEST(RuntimeNameGrammarTest, EntryServerName) {
  DistributionTable none;
  // With no rows, the default server name is returned.
  EXPECT_EQ(EntryServerName(none, "DB5,W2"), "@TessaroNet");

  DistributionTable table;
  table.prefixes = {"M", "DB5,W2,X", "DB", "D", "Vext:", ""};
  table.servers = {"Merker", "Longer", "Blocks", "Second", "Controllers", "Any"};
  EXPECT_EQ(EntryServerName(table, "DB5,W2"), "Blocks");  // the first matching row, not the longest
  EXPECT_EQ(EntryServerName(table, "MW4"), "Merker");
  EXPECT_EQ(EntryServerName(table, "Vext:"), "Controllers");
  EXPECT_EQ(EntryServerName(table, "E1.0"), "Any");  // an empty prefix matches at once

  DistributionTable longer;
  longer.prefixes = {"Vext:[", "vext:"};
  longer.servers = {"Never", "NotEither"};
  // Neither prefix begins the probe, so the default name is returned.
  EXPECT_EQ(EntryServerName(longer, runtime_name::kVextProbe), "@TessaroNet");

  DistributionTable empty_server;
  empty_server.prefixes = {"DB"};
  empty_server.servers = {""};
  // A matched row with an empty server name returns that empty name as is.
  EXPECT_EQ(EntryServerName(empty_server, "DB5,W2"), "");

  // Rows past the shorter list are no rows.
  DistributionTable uneven;
  uneven.prefixes = {"X", "DB"};
  uneven.servers = {"Xs"};
  EXPECT_EQ(EntryServerName(uneven, "DB5"), "@TessaroNet");
}

}  // namespace

}  // namespace tfs
