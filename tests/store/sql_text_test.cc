#include "store/sql_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tfs {

namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class MakeSafeNameTest : public testing::TestWithParam<TextCase> {};

TEST_P(MakeSafeNameTest, GivesTheSafeName) { EXPECT_EQ(MakeSafeName(GetParam().input), GetParam().expected); }

const std::string k60Letters = std::string(30, 'a') + std::string(30, 'b');
// 49 letters, then a two-byte and a three-byte character: the 50th
// character is kept whole, the 51st goes.
const std::string kMultibyteAtTheCut = std::string(49, 'x') + "\xC3\xA9" + "\xE2\x82\xAC" + "tail";

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeSafeNameTest,
    testing::Values(TextCase{"  DB.Line/1", "DBLine1"}, TextCase{k60Letters, k60Letters.substr(0, 50)},
                    TextCase{"!!!", ""}, TextCase{"", ""}, TextCase{"PLC1", "PLC1"},
                    TextCase{"[a]`b\\c!d.e/f", "abcdef"},
                    // Blanks that become leading once a removed character goes are removed too.
                    TextCase{". x", "x"}, TextCase{"  a b  ", "a b  "},
                    // Characters beyond the 50th go before the removal, so the result may be shorter.
                    TextCase{std::string(45, 'k') + "....." + "zzzzz", std::string(45, 'k')},
                    TextCase{kMultibyteAtTheCut, std::string(49, 'x') + "\xC3\xA9"},
                    TextCase{"O'Neil's \"PLC\"", "O'Neil's \"PLC\""}));

TEST(MakeSafeNameTest, CountsCharactersNotBytes) {
  std::string umlauts;
  for (int i = 0; i < 60; ++i) umlauts += "\xC3\x84";  // Ä
  const std::string safe = MakeSafeName(umlauts);
  EXPECT_EQ(safe, umlauts.substr(0, 100));
}

class QuoteSqlTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(QuoteSqlTextTest, GivesTheInsideOfTheLiteral) { EXPECT_EQ(QuoteSqlText(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, QuoteSqlTextTest,
                         testing::Values(TextCase{"O'Neil|x", "O''Neil' + CHR(124) + 'x"}, TextCase{"Motor", "Motor"},
                                         TextCase{"", ""}, TextCase{"''", "''''"}, TextCase{"|", "' + CHR(124) + '"},
                                         // The apostrophes the bar rule writes are not doubled again.
                                         TextCase{"'|'", "''' + CHR(124) + '''"}, TextCase{"a\\b.c[d]", "a\\b.c[d]"},
                                         TextCase{"\xC3\xA9'\xE2\x82\xAC", "\xC3\xA9''\xE2\x82\xAC"}));

}  // namespace

}  // namespace tfs
