// Tokens of the engine's SQL dialect. Internal to the parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tfplatform/dao/dao_error.h"

namespace tf::dao::sql {

enum class TokenKind {
  kEnd,
  kName,         // bare name or keyword: letters, digits, _; not starting with a digit
  kBracketName,  // [...]; `body` is what stands between the brackets
  kText,         // '...'; `body` is the inside, quotes still doubled
  kInteger,      // digits
  kDecimal,      // digits.digits
  kDate,         // #...#; `body` is the inside
  kComma,
  kDot,
  kStar,
  kLeftParen,
  kRightParen,
  kSemicolon,
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kPlus,
  kMinus,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view raw;      // the token as written
  std::string_view body;     // see TokenKind
  std::size_t position = 0;  // byte offset of the token's first character
};

// Raises the syntax error of the given number: "<what> at position <n>",
// n counting bytes from 1.
[[noreturn]] void RaiseSyntaxError(ErrorNumber number, std::string_view what, std::size_t position);

// `'token'` for a message: cut after a few dozen bytes (at a character
// boundary), control bytes and bytes that are not UTF-8 shown as \xNN.
std::string QuoteForMessage(std::string_view token);

// Splits the text into tokens on demand. Blanks, tabs and line ends separate
// tokens. The dialect has no comments: "--" is two minus signs.
class Lexer {
 public:
  Lexer(std::string_view text, ErrorNumber error_number) : text_(text), error_number_(error_number) {}

  // The next token; kEnd (repeatedly) at the end of the text.
  Token Next();

 private:
  [[noreturn]] void Fail(std::string_view what, std::size_t position) const;

  std::string_view text_;
  std::size_t offset_ = 0;
  ErrorNumber error_number_;
};

}  // namespace tf::dao::sql
