/*
 * Tests DecodeUtf8, which reads the first character of a byte string and returns its length and
 * code point, a length of 0 meaning the bytes are not valid UTF-8. IsValidUtf8 checks a whole
 * string, and AppendUtf8 encodes one code point. The table walks the edges of each sequence
 * length. It also rejects overlong forms, surrogates, values past U+10FFFF, bad lead bytes,
 * cut-short sequences and a missing continuation byte. Encoding each boundary code point and
 * decoding it again checks that the two functions agree.
 */
#include "tfplatform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tf::text {
namespace {

// A length of 0 marks refused bytes, and then `code` is not compared.
struct SequenceCase {
  const char* name;
  std::string_view bytes;
  std::size_t length;  // 0: no valid UTF-8
  char32_t code;
};

TEST(DecodeUtf8, ReadsTheFirstCharacterOrRefusesTheBytes) {
  using namespace std::string_view_literals;
  const SequenceCase cases[] = {
      {"ASCII", "A"sv, 1, U'A'},
      {"zero byte", "\0"sv, 1, 0},
      {"DEL", "\x7F"sv, 1, 0x7F},
      {"smallest two-byte", "\xC2\x80"sv, 2, 0x80},
      {"largest two-byte", "\xDF\xBF"sv, 2, 0x7FF},
      {"smallest three-byte", "\xE0\xA0\x80"sv, 3, 0x800},
      {"last before the surrogates", "\xED\x9F\xBF"sv, 3, 0xD7FF},
      {"first after the surrogates", "\xEE\x80\x80"sv, 3, 0xE000},
      {"largest three-byte", "\xEF\xBF\xBF"sv, 3, 0xFFFF},
      {"smallest four-byte", "\xF0\x90\x80\x80"sv, 4, 0x10000},
      {"largest character", "\xF4\x8F\xBF\xBF"sv, 4, 0x10FFFF},
      {"only the first character", "\xC3\xBCx"sv, 2, 0xFC},
      {"empty text", ""sv, 0, 0},
      {"lone continuation byte", "\x80"sv, 0, 0},
      {"overlong two-byte (C0)", "\xC0\xAF"sv, 0, 0},
      {"overlong two-byte (C1)", "\xC1\xBF"sv, 0, 0},
      {"overlong three-byte", "\xE0\x80\xAF"sv, 0, 0},
      {"overlong three-byte, largest", "\xE0\x9F\xBF"sv, 0, 0},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF"sv, 0, 0},
      {"first surrogate", "\xED\xA0\x80"sv, 0, 0},
      {"last surrogate", "\xED\xBF\xBF"sv, 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80"sv, 0, 0},
      {"lead byte F5", "\xF5\x80\x80\x80"sv, 0, 0},
      {"lead byte FF", "\xFF"sv, 0, 0},
      {"two-byte cut short", "\xC3"sv, 0, 0},
      {"three-byte cut short", "\xE2\x82"sv, 0, 0},
      {"four-byte cut short", "\xF0\x9F\x98"sv, 0, 0},
      {"continuation missing", "\xE2\x28\xA1"sv, 0, 0},
  };
  for (const SequenceCase& c : cases) {
    const Utf8Sequence sequence = DecodeUtf8(c.bytes);
    EXPECT_EQ(sequence.length, c.length) << c.name;
    if (c.length != 0) {
      EXPECT_EQ(sequence.code, c.code) << c.name;
    }
    // IsValidUtf8 agrees with DecodeUtf8 on each case, except that empty text is valid though it
    // decodes to length 0.
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length != 0 || c.bytes.empty()) << c.name;
  }
}

TEST(IsValidUtf8, LooksAtEveryCharacter) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  // A sequence cut short at the end, or a surrogate in the middle, makes the whole string invalid.
  EXPECT_FALSE(IsValidUtf8("fine until the end \xE2\x82"));
  EXPECT_FALSE(IsValidUtf8("a surrogate \xED\xB0\x80 inside"));
}

TEST(AppendUtf8, WritesWhatDecodeUtf8ReadsBack) {
  for (const char32_t code :
       {U'\0', U'A', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF', U'\xE000', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, code);
    const Utf8Sequence sequence = DecodeUtf8(bytes);
    // The decoded length equals the bytes written, so AppendUtf8 wrote one sequence that
    // DecodeUtf8 accepts, which rules out overlong forms.
    EXPECT_EQ(sequence.length, bytes.size()) << static_cast<unsigned>(code);
    EXPECT_EQ(sequence.code, code) << static_cast<unsigned>(code);
  }
  std::string euro;
  AppendUtf8(euro, 0x20AC);
  EXPECT_EQ(euro, "\xE2\x82\xAC");
}

}  // namespace
}  // namespace tf::text
