/*
 * Turns dialect text into tokens one call at a time: Next skips blanks, picks the token's kind
 * from its first character and returns views into the text, so the text must outlive every token.
 * Malformed input (an unterminated enclosure, an empty bracketed name, a character the dialect
 * lacks) goes through RaiseSyntaxError, which builds the message with the byte position and throws
 * DaoError carrying the lexer's error number. QuoteForMessage renders offending tokens for such
 * messages.
 */
#include "platform/dao/dialect_lexer.h"

#include "tfplatform/text/utf8.h"

namespace tf::dao::sql {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void RaiseSyntaxError(ErrorNumber number, std::string_view what, std::size_t position) {
  std::string message =
      number == ErrorNumber::kExpressionSyntax ? "Syntax error in filter expression: " : "Syntax error in query: ";
  message += what;
  message += " at position ";
  // Positions are kept from 0 but reported from 1: a fault at offset 4 reads "at position 5".
  message += std::to_string(position + 1);
  throw DaoError(number, message);
}

std::string QuoteForMessage(std::string_view token) {
  constexpr std::size_t kShown = 40;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "'";
  std::size_t i = 0;
  while (i < token.size() && i < kShown) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = c >= 0x80 ? text::DecodeUtf8(token.substr(i)).length : 0; n != 0) {
      out.append(token.substr(i, n));
      i += n;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      ++i;
    }
  }
  if (i < token.size()) out += "...";
  out += "'";
  return out;
}

void Lexer::Fail(std::string_view what, std::size_t position) const { RaiseSyntaxError(error_number_, what, position); }

Token Lexer::Next() {
  while (offset_ < text_.size() && IsBlank(text_[offset_])) ++offset_;
  Token token;
  token.position = offset_;
  // offset_ stays at the end, so later calls also return kEnd at this position.
  if (offset_ == text_.size()) return token;

  const std::size_t start = offset_;
  const char c = text_[offset_];
  // token is captured by reference, so finish and enclosed fill the very token that Next returns.
  auto finish = [&](TokenKind kind, std::size_t length) {
    token.kind = kind;
    offset_ = start + length;
    token.raw = text_.substr(start, length);
    token.body = token.raw;
    return token;
  };
  // A token enclosed in `close`, which cannot occur inside (apart from the
  // doubled quote of a text literal, which the body keeps doubled).
  auto enclosed = [&](TokenKind kind, char close, std::string_view what) {
    std::size_t end = start + 1;
    for (;;) {
      end = text_.find(close, end);
      if (end == std::string_view::npos) Fail(std::string("unterminated ") + std::string(what), start);
      // In a text literal a doubled quote is a quote inside, not the end: 'it''s' scans past the
      // pair and stops at the final quote.
      if (kind == TokenKind::kText && end + 1 < text_.size() && text_[end + 1] == close) {
        end += 2;
        continue;
      }
      break;
    }
    finish(kind, end + 1 - start);
    // body drops only the two delimiters; for text, the doubled quotes are left for the parser to
    // undo.
    token.body = text_.substr(start + 1, end - start - 1);
    return token;
  };

  if (IsNameStart(c)) {
    std::size_t end = start + 1;
    while (end < text_.size() && IsNamePart(text_[end])) ++end;
    return finish(TokenKind::kName, end - start);
  }
  if (IsDigit(c)) {
    std::size_t end = start + 1;
    while (end < text_.size() && IsDigit(text_[end])) ++end;
    // A dot counts as a decimal point only with a digit after it, so "5." lexes as integer 5
    // followed by a dot.
    if (end + 1 < text_.size() && text_[end] == '.' && IsDigit(text_[end + 1])) {
      end += 2;
      while (end < text_.size() && IsDigit(text_[end])) ++end;
      return finish(TokenKind::kDecimal, end - start);
    }
    return finish(TokenKind::kInteger, end - start);
  }
  // '\0' when c is the last character; it matches neither '>' nor '='.
  const char next = offset_ + 1 < text_.size() ? text_[offset_ + 1] : '\0';
  switch (c) {
    case '[':
      enclosed(TokenKind::kBracketName, ']', "bracketed name");
      if (token.body.empty()) Fail("empty name '[]'", start);
      return token;
    case '\'':
      return enclosed(TokenKind::kText, '\'', "text literal");
    case '#':
      return enclosed(TokenKind::kDate, '#', "date literal");
    case ',':
      return finish(TokenKind::kComma, 1);
    case '.':
      return finish(TokenKind::kDot, 1);
    case '*':
      return finish(TokenKind::kStar, 1);
    case '(':
      return finish(TokenKind::kLeftParen, 1);
    case ')':
      return finish(TokenKind::kRightParen, 1);
    case ';':
      return finish(TokenKind::kSemicolon, 1);
    case '+':
      return finish(TokenKind::kPlus, 1);
    case '-':
      return finish(TokenKind::kMinus, 1);
    case '=':
      return finish(TokenKind::kEqual, 1);
    case '<':
      if (next == '>') return finish(TokenKind::kNotEqual, 2);
      if (next == '=') return finish(TokenKind::kLessEqual, 2);
      return finish(TokenKind::kLess, 1);
    case '>':
      if (next == '=') return finish(TokenKind::kGreaterEqual, 2);
      return finish(TokenKind::kGreater, 1);
    default: {
      // A non-ASCII lead byte quotes its whole UTF-8 character in the message; anything else
      // quotes one byte.
      const std::size_t n = static_cast<unsigned char>(c) >= 0x80 ? text::DecodeUtf8(text_.substr(start)).length : 0;
      Fail("unexpected character " + QuoteForMessage(text_.substr(start, n == 0 ? 1 : n)), start);
    }
  }
}

}  // namespace tf::dao::sql
