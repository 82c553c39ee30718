// Texts in double quotes, as the platform's text files write them: inside the
// quotes "\\", "\"", "\n", "\r", "\t" and "\xHH" (two hex digits) are
// escapes; every other byte stands for itself (UTF-8), except a control
// character (below 0x20, and DEL) other than tab.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::text {

enum class QuotedTextError {
  kNone,
  kNoOpeningQuote,    // the text does not start with '"'
  kNoClosingQuote,    // the text ends inside the quotes
  kControlCharacter,  // a control character other than tab stands unescaped
  kUnknownEscape,     // a backslash before a character that is no escape
  kBadHexEscape,      // "\x" not followed by two hex digits
  kZeroByte,          // "\x00" where the rules refuse it
};

struct QuotedTextRules {
  bool zero_byte_allowed = true;  // whether "\x00" may stand in a text
};

// Reads the quoted text at the start of `rest` into `out` (its bytes with the
// escapes resolved) and removes it from `rest`. On an error `rest` starts at
// the byte at fault (for kUnknownEscape, the character after the backslash).
QuotedTextError ReadQuotedText(std::string_view& rest, std::string& out, QuotedTextRules rules = {});

// The value of a hex digit, or -1.
int HexDigitValue(char c);

// The two-character escape of a backslash, a double quote, a line feed, a
// carriage return or a tab ("\\", "\"", "\n", "\r", "\t"); empty for any
// other character. JSON writes these the same way.
std::string_view LetterEscape(char32_t c);

// Appends `text` in double quotes, escaped so that ReadQuotedText reads it
// back: backslash, quote, line feed, carriage return and tab by their letter
// escapes, other control characters as "\xhh".
void AppendQuotedText(std::string& out, std::string_view text);

}  // namespace tf::text

TFPLATFORM_EXPORTS_END
