/*
 * Tests ReadQuotedText, which takes a double-quoted, backslash-escaped string from the front of a
 * view, puts its contents into an output string and moves the view past the closing quote. It also
 * tests AppendQuotedText, which writes text in that quoted form. The success cases check each
 * escape and that reading stops right after the closing quote. The error cases check the error
 * reported and where the view stands at the fault. A round trip checks that what AppendQuotedText
 * writes reads back unchanged.
 */
#include "tfplatform/text/quoted_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tf::text {
namespace {

using namespace std::string_view_literals;

TEST(ReadQuotedText, ResolvesEveryEscapeAndStopsAfterTheClosingQuote) {
  struct Case {
    std::string_view written;
    std::string_view text;
  };
  const Case cases[] = {
      {R"("")", ""},
      {R"("plain, with blanks: = #")", "plain, with blanks: = #"},
      {R"("a\\b")", "a\\b"},
      {R"("say \"hi\"")", "say \"hi\""},
      {R"("\n\r\t")", "\n\r\t"},
      {R"("\x41\x7e\xFF")", "A~\xFF"},
      {"\"tab\tstays\"", "tab\tstays"},
      {"\"\xC3\xBC\xE2\x82\xAC\"", "\xC3\xBC\xE2\x82\xAC"},
      {R"("\x00")", "\0"sv},
  };
  for (const Case& c : cases) {
    std::string_view rest = c.written;
    // Starting from "stale" shows that the output is replaced, not appended to.
    std::string text = "stale";
    EXPECT_EQ(ReadQuotedText(rest, text), QuotedTextError::kNone) << c.written;
    EXPECT_EQ(text, c.text) << c.written;
    EXPECT_TRUE(rest.empty()) << c.written;
  }
  // Text after the closing quote stays in the view untouched, starting with the comma.
  std::string_view rest = R"("cell", "next")";
  std::string text;
  ASSERT_EQ(ReadQuotedText(rest, text), QuotedTextError::kNone);
  EXPECT_EQ(text, "cell");
  EXPECT_EQ(rest, R"(, "next")");
}

TEST(ReadQuotedText, NamesTheFaultAndWhereItLies) {
  struct Case {
    std::string_view written;
    QuotedTextRules rules;
    QuotedTextError error;
    std::string_view rest;  // where `rest` stands after the error
  };
  // Only zero_byte_allowed changes; the other rules keep their defaults.
  const QuotedTextRules no_zero{.zero_byte_allowed = false};
  const Case cases[] = {
      {"plain", {}, QuotedTextError::kNoOpeningQuote, "plain"},
      {"", {}, QuotedTextError::kNoOpeningQuote, ""},
      {R"("open)", {}, QuotedTextError::kNoClosingQuote, ""},
      {R"("ends in a backslash\)", {}, QuotedTextError::kNoClosingQuote, ""},
      {R"("a\q")", {}, QuotedTextError::kUnknownEscape, R"(q")"},
      {R"("\u0041")", {}, QuotedTextError::kUnknownEscape, R"(u0041")"},
      {R"("\x4")", {}, QuotedTextError::kBadHexEscape, R"(x4")"},
      {R"("\x4)", {}, QuotedTextError::kBadHexEscape, R"(x4)"},
      {R"("\xg0")", {}, QuotedTextError::kBadHexEscape, R"(xg0")"},
      {R"("\x00")", no_zero, QuotedTextError::kZeroByte, R"(x00")"},
      {"\"a\x01\"", {}, QuotedTextError::kControlCharacter, "\x01\""},
      {"\"a\rb\"", {}, QuotedTextError::kControlCharacter, "\rb\""},
      {"\"a\x7F\"", {}, QuotedTextError::kControlCharacter, "\x7F\""},
      {"\"a\0\""sv, {}, QuotedTextError::kControlCharacter, "\0\""sv},
  };
  // After an escape error the view stands at the character after the backslash, and after a bad
  // character at that character. With no closing quote it is empty, even when the text ends in a
  // backslash.
  for (const Case& c : cases) {
    std::string_view rest = c.written;
    std::string text;
    EXPECT_EQ(ReadQuotedText(rest, text, c.rules), c.error) << c.written;
    EXPECT_EQ(rest, c.rest) << c.written;
  }
  // The rules change \x00 alone.
  std::string_view rest = R"("\x01")";
  std::string text;
  EXPECT_EQ(ReadQuotedText(rest, text, no_zero), QuotedTextError::kNone);
  EXPECT_EQ(text, "\x01");
}

TEST(AppendQuotedText, EscapesWhatReadQuotedTextNeedsEscapedAndReadsBack) {
  // Holds each kind of character the tests above show ReadQuotedText refusing raw (a backslash, a
  // quote, control characters, DEL, a zero byte), plus raw UTF-8 that must pass through.
  const std::string_view text = "back\\slash \"quoted\"\n\r\t\x01\x1F\x7F\0 \xC3\xBC end"sv;
  std::string written;
  AppendQuotedText(written, text);
  // Newline, carriage return and tab get their short escapes, other control bytes and the zero
  // become lower-case \x escapes, and UTF-8 bytes are written as they are. Tab is escaped although
  // ReadQuotedText accepts it raw.
  EXPECT_EQ(written, R"("back\\slash \"quoted\"\n\r\t\x01\x1f\x7f\x00 )"
                     "\xC3\xBC"
                     R"( end")");
  std::string_view rest = written;
  std::string read;
  ASSERT_EQ(ReadQuotedText(rest, read), QuotedTextError::kNone);
  EXPECT_EQ(read, text);
  EXPECT_TRUE(rest.empty());
}

}  // namespace
}  // namespace tf::text
