/*
 * Reads and writes double-quoted text with backslash escapes. ReadQuotedText consumes one quoted
 * string from the front of `rest`, decoding \\, \", \n, \r, \t and \xHH, and leaves `rest` just
 * past the closing quote. AppendQuotedText writes text in the form ReadQuotedText accepts, using
 * the same letter escapes and a \x escape for other control bytes.
 */
#include "tfplatform/text/quoted_text.h"

namespace tf::text {
namespace {

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

}  // namespace

// The -1 result is what the \x case tests for.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

QuotedTextError ReadQuotedText(std::string_view& rest, std::string& out, QuotedTextRules rules) {
  // When the opening quote is missing, `rest` is left unchanged.
  if (rest.empty() || rest.front() != '"') return QuotedTextError::kNoOpeningQuote;
  rest.remove_prefix(1);
  out.clear();
  while (!rest.empty()) {
    const char c = rest.front();
    if (c == '"') {
      rest.remove_prefix(1);
      return QuotedTextError::kNone;
    }
    if (c != '\\') {
      // A raw tab is accepted, but other control bytes fail with `rest` still at the offending
      // byte. Bytes of 0x80 and above pass.
      if (c != '\t' && IsControl(static_cast<unsigned char>(c))) return QuotedTextError::kControlCharacter;
      out += c;
      rest.remove_prefix(1);
      continue;
    }
    // A backslash as the very last byte ends the loop as unterminated text.
    if (rest.size() == 1) break;
    rest.remove_prefix(1);
    switch (const char escape = rest.front()) {
      case '\\':
      case '"':
        out += escape;
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        // `rest` starts at the 'x', so three bytes are needed: the 'x' and two hex digits.
        const int high = rest.size() < 3 ? -1 : HexDigitValue(rest[1]);
        const int low = rest.size() < 3 ? -1 : HexDigitValue(rest[2]);
        if (high < 0 || low < 0) return QuotedTextError::kBadHexEscape;
        if (high == 0 && low == 0 && !rules.zero_byte_allowed) return QuotedTextError::kZeroByte;
        // For example, "\x4A" gives 4 * 16 + 10 = 74.
        out += static_cast<char>(high * 16 + low);
        // This drops the 'x' and the first digit; the shared remove_prefix after the switch drops
        // the second.
        rest.remove_prefix(2);
        break;
      }
      default:
        return QuotedTextError::kUnknownEscape;
    }
    rest.remove_prefix(1);
  }
  // Unterminated text consumes all of `rest`.
  rest = {};
  return QuotedTextError::kNoClosingQuote;
}

std::string_view LetterEscape(char32_t c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '"':
      return "\\\"";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return {};
  }
}

void AppendQuotedText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // The cast to unsigned char stops bytes of 0x80 and above from sign-extending into the
    // char32_t, so they are copied unescaped.
    if (const std::string_view escape = LetterEscape(static_cast<unsigned char>(c)); !escape.empty()) {
      out += escape;
    } else if (const auto b = static_cast<unsigned char>(c); IsControl(b)) {
      // For example, 0x1B becomes "\x1b". A zero byte becomes "\x00", which ReadQuotedText reads
      // back only when rules.zero_byte_allowed is set.
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace tf::text
