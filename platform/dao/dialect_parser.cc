/*
 * Recursive-descent parser from dialect text to the Statement and Expr trees, one method per
 * precedence level: OR, AND, NOT, comparisons with IS [NOT] NULL, additive + and -, unary minus,
 * then primaries. It keeps one token of lookahead in current_, advanced by Take, and folds
 * constants while building (text joins, negated numbers, CHR of a constant). NestingGuard on
 * recursion, SetHeight on tree height and SqliteParserDepth on each whole expression keep later
 * recursive walks and SQLite's parser within bounds; text size and list lengths are capped as
 * well. Syntax errors throw through RaiseSyntaxError.
 */
#include "platform/dao/dialect_parser.h"

#include <algorithm>
#include <utility>

#include "platform/dao/dialect_emitter.h"
#include "platform/dao/dialect_lexer.h"
#include "platform/dao/dialect_literals.h"

namespace tf::dao::sql {
namespace {

// Words that cannot stand as a bare name; bracketed, any of them is a name.
constexpr std::string_view kReservedWords[] = {"SELECT", "FROM",   "WHERE", "ORDER", "BY",  "ASC",  "DESC", "UPDATE",
                                               "SET",    "DELETE", "AND",   "OR",    "NOT", "NULL", "IS"};

// Case-insensitive, so select and Select are reserved too.
bool IsReserved(std::string_view word) {
  return std::any_of(std::begin(kReservedWords), std::end(kReservedWords),
                     [&](std::string_view reserved) { return NamesEqual(word, reserved); });
}

class Parser {
 public:
  Parser(std::string_view text, ErrorNumber number) : lexer_(text, number), number_(number) {
    // Checked before any token is read; the position reported is one past the limit.
    if (text.size() > kMaxDialectTextBytes) {
      Fail("text longer than " + std::to_string(kMaxDialectTextBytes) + " bytes", kMaxDialectTextBytes);
    }
    // SQLite stops reading SQL text at a zero byte, so none may reach it.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
      Fail("unexpected character '\\x00'", zero);
    }
    // Primes the lookahead; every method below expects current_ to hold the next unread token.
    current_ = lexer_.Next();
  }

  Statement ParseStatementText() {
    Statement statement;
    if (IsKeyword(current_, "SELECT")) {
      ParseSelect(statement);
    } else if (IsKeyword(current_, "UPDATE")) {
      ParseUpdate(statement);
    } else if (IsKeyword(current_, "DELETE")) {
      ParseDelete(statement);
    } else {
      Unexpected("SELECT, UPDATE or DELETE");
    }
    // One trailing ; is allowed; anything after it fails in ExpectEnd.
    if (current_.kind == TokenKind::kSemicolon) Take();
    ExpectEnd();
    // Runs after the whole statement is parsed because the source follows the select list: in
    // SELECT t.a FROM u the qualifier t is only known wrong once u is read.
    CheckQualifiers(statement);
    return statement;
  }

  // False when the text is not a lone name (with an optional ";").
  bool ParseLoneName(std::string& name) {
    // Tokens are consumed even when this returns false, so the caller must discard this parser
    // rather than continue with it.
    if (!IsName(current_)) return false;
    Token first = Take();
    if (current_.kind == TokenKind::kSemicolon) Take();
    // A name followed by anything but an optional ; and the end, as in T WHERE ..., is not a lone
    // name.
    if (current_.kind != TokenKind::kEnd) return false;
    name = std::string(first.body);
    return true;
  }

  ExprPtr ParseFilterText() {
    ExprPtr expr = ParseExpression();
    ExpectEnd();
    return expr;
  }

 private:
  // Counts how deeply the parser has recursed into nested constructs.
  class NestingGuard {
   public:
    NestingGuard(Parser& parser, std::size_t position) : parser_(parser) {
      // Each NOT, unary minus, parenthesis or CHR call holds one guard for the span of its
      // recursive parse, so nesting_ is the current depth of those constructs.
      if (++parser_.nesting_ > kMaxNesting) parser_.Fail("expression nested too deeply", position);
    }
    ~NestingGuard() { --parser_.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

   private:
    Parser& parser_;
  };

  [[noreturn]] void Fail(const std::string& what, std::size_t position) const {
    RaiseSyntaxError(number_, what, position);
  }

  [[noreturn]] void Unexpected(std::string_view expected = {}) const {
    // current_ is the offending token; at the end of the text there is none to quote.
    std::string what =
        current_.kind == TokenKind::kEnd ? "unexpected end of text" : "unexpected " + QuoteForMessage(current_.raw);
    if (!expected.empty()) {
      what += " (expected ";
      what += expected;
      what += ")";
    }
    Fail(what, current_.position);
  }

  Token Take() {
    Token token = current_;
    // Returns the consumed token and reads the next into current_; after the constructor, this is
    // the only place the lexer advances.
    current_ = lexer_.Next();
    return token;
  }

  static bool IsKeyword(const Token& token, std::string_view word) {
    return token.kind == TokenKind::kName && NamesEqual(token.raw, word);
  }
  static bool IsName(const Token& token) {
    return token.kind == TokenKind::kBracketName || (token.kind == TokenKind::kName && !IsReserved(token.raw));
  }

  bool AcceptKeyword(std::string_view word) {
    if (!IsKeyword(current_, word)) return false;
    Take();
    return true;
  }
  void ExpectKeyword(std::string_view word) {
    if (!AcceptKeyword(word)) Unexpected(word);
  }
  void Expect(TokenKind kind, std::string_view what) {
    if (current_.kind != kind) Unexpected(what);
    Take();
  }
  void ExpectEnd() {
    if (current_.kind != TokenKind::kEnd) Unexpected("end of text");
  }

  std::string ParseName(std::string_view what) {
    if (!IsName(current_)) Unexpected(what);
    return std::string(Take().body);
  }

  ColumnRef ParseColumnRef() {
    if (!IsName(current_)) Unexpected("a column name");
    const Token first = Take();
    return ParseQualifiedRest(first);
  }

  // The rest of a column reference whose first name was already taken.
  ColumnRef ParseQualifiedRest(const Token& first) {
    ColumnRef column;
    column.position = first.position;
    column.name = std::string(first.body);
    if (current_.kind == TokenKind::kDot) {
      Take();
      // With a dot, the first name becomes the qualifier and the second the column: T.ID gives
      // qualifier T and name ID.
      column.qualifier = std::move(column.name);
      column.name = ParseName("a column name");
    }
    return column;
  }

  void ParseWhere(Statement& statement) {
    if (AcceptKeyword("WHERE")) statement.where = ParseExpression();
  }

  // A whole expression, one that SQLite can read back once it is emitted.
  ExprPtr ParseExpression() {
    ExprPtr expr = ParseOr();
    // Measured on the whole expression as it will be emitted, since parentheses the emitter adds
    // take SQLite stack places; parenthesised inner parts go through ParseOr and are covered by
    // this one check.
    if (SqliteParserDepth(*expr) > kMaxSqliteParserDepth) Fail("expression nested too deeply", expr->position);
    return expr;
  }

  // Appends to a list of columns, assignments or terms, within its limit.
  template <typename T>
  void Append(std::vector<T>& list, T item, std::size_t position) {
    // Refuses the item that would make the list longer than kMaxListItems, reported at that item's
    // start.
    if (list.size() == kMaxListItems) Fail("more than " + std::to_string(kMaxListItems) + " items in a list", position);
    list.push_back(std::move(item));
  }

  void ParseSelect(Statement& statement) {
    statement.kind = Statement::Kind::kSelect;
    Take();
    if (current_.kind == TokenKind::kStar) {
      Take();
      statement.all_columns = true;
    } else {
      do {
        // Taken before parsing so that a limit error points at the item's first token.
        const std::size_t position = current_.position;
        Append(statement.columns, ParseColumnRef(), position);
      } while (current_.kind == TokenKind::kComma && (Take(), true));
    }
    ExpectKeyword("FROM");
    statement.source = ParseName("a table name");
    ParseWhere(statement);
    // ORDER must be followed by BY; each term takes an optional ASC or DESC, ascending when
    // neither is given.
    if (AcceptKeyword("ORDER")) {
      ExpectKeyword("BY");
      do {
        const std::size_t position = current_.position;
        OrderTerm term;
        term.column = ParseColumnRef();
        if (AcceptKeyword("DESC")) {
          term.descending = true;
        } else {
          AcceptKeyword("ASC");
        }
        Append(statement.order_by, std::move(term), position);
      } while (current_.kind == TokenKind::kComma && (Take(), true));
    }
  }

  void ParseUpdate(Statement& statement) {
    statement.kind = Statement::Kind::kUpdate;
    Take();
    statement.source = ParseName("a table name");
    ExpectKeyword("SET");
    do {
      const std::size_t position = current_.position;
      Assignment assignment;
      // A qualified target is allowed here and checked later by CheckQualifiers; the emitter
      // writes assigned columns unqualified.
      assignment.column = ParseColumnRef();
      Expect(TokenKind::kEqual, "'='");
      // Each assigned value is checked against SQLite's depth on its own.
      assignment.value = ParseExpression();
      Append(statement.assignments, std::move(assignment), position);
    } while (current_.kind == TokenKind::kComma && (Take(), true));
    ParseWhere(statement);
  }

  void ParseDelete(Statement& statement) {
    statement.kind = Statement::Kind::kDelete;
    Take();
    if (current_.kind == TokenKind::kStar) Take();
    ExpectKeyword("FROM");
    statement.source = ParseName("a table name");
    ParseWhere(statement);
  }

  // A statement reads one source, so a qualifier can only name that one.
  void CheckQualifiers(const Statement& statement) const {
    // An unqualified name always passes; any qualifier must name the statement's source, letters
    // compared without case.
    for (const ColumnRef* column : ReferencedColumns(statement)) {
      if (!column->qualifier.empty() && !NamesEqual(column->qualifier, statement.source)) {
        Fail("qualifier " + QuoteForMessage(column->qualifier) + " does not name the source " +
                 QuoteForMessage(statement.source),
             column->position);
      }
    }
  }

  ExprPtr MakeNode(Expr::Kind kind, std::size_t position) const {
    auto node = std::make_unique<Expr>();
    node->kind = kind;
    node->position = position;
    return node;
  }

  ExprPtr MakeLiteral(Value value, std::size_t position) const {
    ExprPtr node = MakeNode(Expr::Kind::kLiteral, position);
    // A literal is text only when it is a text constant; dates and NULL are not.
    node->is_text = value.type == Value::Type::kText;
    node->value = std::move(value);
    return node;
  }

  void SetHeight(Expr& node) const {
    // A missing child counts 0, so a leaf stays 1; the check runs on every node built, bounding
    // recursion in later tree walks.
    node.height = 1 + std::max(node.left ? node.left->height : 0, node.right ? node.right->height : 0);
    if (node.height > kMaxExpressionHeight) Fail("expression too complex", node.position);
  }

  ExprPtr MakeUnary(UnaryOp op, ExprPtr operand, std::size_t position) const {
    ExprPtr node = MakeNode(Expr::Kind::kUnary, position);
    node->unary_op = op;
    node->left = std::move(operand);
    SetHeight(*node);
    return node;
  }

  ExprPtr MakeBinary(BinaryOp op, ExprPtr left, ExprPtr right) const {
    // A binary node starts where its left operand starts.
    ExprPtr node = MakeNode(Expr::Kind::kBinary, left->position);
    node->binary_op = op;
    // Only a join is known text; comparisons and arithmetic are not, even over text operands.
    node->is_text = op == BinaryOp::kConcat;
    node->left = std::move(left);
    node->right = std::move(right);
    SetHeight(*node);
    return node;
  }

  static bool IsLiteral(const Expr& expr, Value::Type type) {
    return expr.kind == Expr::Kind::kLiteral && expr.value.type == type;
  }

  ExprPtr ParseOr() {
    ExprPtr left = ParseAnd();
    while (AcceptKeyword("OR")) left = MakeBinary(BinaryOp::kOr, std::move(left), ParseAnd());
    return left;
  }

  ExprPtr ParseAnd() {
    ExprPtr left = ParseNot();
    while (AcceptKeyword("AND")) left = MakeBinary(BinaryOp::kAnd, std::move(left), ParseNot());
    return left;
  }

  ExprPtr ParseNot() {
    if (!IsKeyword(current_, "NOT")) return ParseComparison();
    const std::size_t position = Take().position;
    NestingGuard guard(*this, position);
    // Recurses for NOT NOT x, each level holding its own guard.
    return MakeUnary(UnaryOp::kNot, ParseNot(), position);
  }

  ExprPtr ParseComparison() {
    ExprPtr left = ParseAdditive();
    for (;;) {
      BinaryOp op;
      switch (current_.kind) {
        case TokenKind::kEqual:
          op = BinaryOp::kEqual;
          break;
        case TokenKind::kNotEqual:
          op = BinaryOp::kNotEqual;
          break;
        case TokenKind::kLess:
          op = BinaryOp::kLess;
          break;
        case TokenKind::kLessEqual:
          op = BinaryOp::kLessEqual;
          break;
        case TokenKind::kGreater:
          op = BinaryOp::kGreater;
          break;
        case TokenKind::kGreaterEqual:
          op = BinaryOp::kGreaterEqual;
          break;
        default: {
          // Neither a comparison operator nor IS: the chain ends.
          if (!IsKeyword(current_, "IS")) return left;
          Take();
          const bool negated = AcceptKeyword("NOT");
          ExpectKeyword("NULL");
          const std::size_t position = left->position;
          // Postfix and repeatable: a IS NULL IS NOT NULL wraps twice, and each node keeps the
          // operand's position.
          left = MakeUnary(negated ? UnaryOp::kIsNotNull : UnaryOp::kIsNull, std::move(left), position);
          continue;
        }
      }
      Take();
      // Comparisons chain to the left, so a = b = c parses as (a = b) = c.
      left = MakeBinary(op, std::move(left), ParseAdditive());
    }
  }

  ExprPtr ParseAdditive() {
    ExprPtr left = ParseUnary();
    while (current_.kind == TokenKind::kPlus || current_.kind == TokenKind::kMinus) {
      const bool plus = Take().kind == TokenKind::kPlus;
      ExprPtr right = ParseUnary();
      // Minus is always arithmetic; + is a join when either side is known text and addition
      // otherwise.
      if (!plus) {
        left = MakeBinary(BinaryOp::kSubtract, std::move(left), std::move(right));
      } else if (IsLiteral(*left, Value::Type::kText) && IsLiteral(*right, Value::Type::kText)) {
        // Folds only while the left is still a literal: 'a' + 'b' + [x] becomes 'ab' joined to
        // [x], but [x] + 'a' + 'b' keeps two joins. The right node is dropped and the left keeps
        // its position.
        left->value.text += right->value.text;  // joins of constant texts are one text
      } else if (left->is_text || right->is_text) {
        left = MakeBinary(BinaryOp::kConcat, std::move(left), std::move(right));
      } else {
        // Column nodes carry is_text false, so [x] + [y] is addition whatever the columns hold.
        left = MakeBinary(BinaryOp::kAdd, std::move(left), std::move(right));
      }
    }
    return left;
  }

  ExprPtr ParseUnary() {
    if (current_.kind != TokenKind::kMinus) return ParsePrimary();
    const std::size_t position = Take().position;
    NestingGuard guard(*this, position);
    ExprPtr operand = ParseUnary();
    // A literal operand is negated in place: -5 becomes the integer literal -5 and - -5 the
    // literal 5.
    if (IsLiteral(*operand, Value::Type::kInteger)) {
      // Integer literals lie in [-max, max], so negating one cannot overflow.
      operand->value.integer = -operand->value.integer;
    } else if (IsLiteral(*operand, Value::Type::kReal)) {
      operand->value.real = -operand->value.real;
    } else {
      return MakeUnary(UnaryOp::kNegate, std::move(operand), position);
    }
    // The folded literal starts at the minus sign, not at its digits.
    operand->position = position;
    return operand;
  }

  ExprPtr ParsePrimary() {
    const Token token = current_;
    switch (token.kind) {
      case TokenKind::kLeftParen: {
        NestingGuard guard(*this, token.position);
        Take();
        // Parentheses leave no node: the tree's shape carries the grouping, and the emitter writes
        // parentheses back only where SQLite needs them.
        ExprPtr inner = ParseOr();
        Expect(TokenKind::kRightParen, "')'");
        return inner;
      }
      case TokenKind::kText:
        Take();
        return MakeLiteral(Value::Text(TextLiteralValue(token.body)), token.position);
      case TokenKind::kInteger:
      case TokenKind::kDecimal:
        Take();
        return MakeLiteral(NumberLiteralValue(token.raw), token.position);
      case TokenKind::kDate: {
        double date = 0.0;
        // Fails before Take, so the error points at this date token; #2/30/2005# is refused here.
        if (!DateLiteralValue(token.body, date)) Fail("invalid date " + QuoteForMessage(token.raw), token.position);
        Take();
        return MakeLiteral(Value::Date(date), token.position);
      }
      case TokenKind::kName:
        if (IsKeyword(token, "NULL")) {
          Take();
          return MakeLiteral(Value::Null(), token.position);
        }
        // Reserved words other than NULL cannot begin an expression, as in WHERE AND.
        if (IsReserved(token.raw)) Unexpected("an expression");
        [[fallthrough]];
      case TokenKind::kBracketName: {
        Take();
        // CHR is a function only when called; otherwise it is a column name.
        if (token.kind == TokenKind::kName && current_.kind == TokenKind::kLeftParen && NamesEqual(token.raw, "CHR")) {
          return ParseChr(token.position);
        }
        ExprPtr column = MakeNode(Expr::Kind::kColumn, token.position);
        column->column = ParseQualifiedRest(token);
        return column;
      }
      default:
        Unexpected("an expression");
    }
  }

  // CHR(n): the character with code n. A constant code becomes a text
  // constant (so it folds into the joins around it); otherwise SQLite's char().
  ExprPtr ParseChr(std::size_t position) {
    NestingGuard guard(*this, position);
    Take();  // (
    ExprPtr argument = ParseOr();
    Expect(TokenKind::kRightParen, "')'");
    if (argument->kind == Expr::Kind::kLiteral) {
      // Constant arguments are folded: CHR(65) becomes a one-character text, CHR(-1) fails the
      // range check because the minus is already folded into the literal, and CHR('a') or
      // CHR(NULL) fails as not a whole number.
      if (argument->value.type != Value::Type::kInteger) Fail("CHR needs a whole number", argument->position);
      const std::int64_t code = argument->value.integer;
      if (code < 0 || code > 255) Fail("CHR code " + std::to_string(code) + " out of range 0..255", argument->position);
      // The folded text is a literal, so it joins neighbouring text literals in ParseAdditive.
      return MakeLiteral(Value::Text(CharacterText(code)), position);
    }
    // A non-constant code such as CHR([x] + 1) stays a node; its range is not checked here.
    ExprPtr node = MakeNode(Expr::Kind::kChr, position);
    node->is_text = true;
    node->left = std::move(argument);
    SetHeight(*node);
    return node;
  }

  Lexer lexer_;
  ErrorNumber number_;
  Token current_;
  int nesting_ = 0;
};

}  // namespace

Statement ParseStatement(std::string_view text) { return Parser(text, ErrorNumber::kQuerySyntax).ParseStatementText(); }

Statement ParseRecordSource(std::string_view text) {
  {
    Parser parser(text, ErrorNumber::kQuerySyntax);
    std::string name;
    // A bare or bracketed name alone stands for SELECT * FROM that name.
    if (parser.ParseLoneName(name)) {
      Statement statement;
      statement.source = std::move(name);
      statement.all_columns = true;
      return statement;
    }
  }
  Statement statement = ParseStatement(text);
  // A record source must read rows, so UPDATE and DELETE are refused, pointing at the statement's
  // first non-blank byte.
  if (statement.kind != Statement::Kind::kSelect) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    // UPDATE and DELETE are both six letters long.
    RaiseSyntaxError(ErrorNumber::kQuerySyntax,
                     "unexpected " + QuoteForMessage(text.substr(start, 6)) + " (expected a table name or SELECT)",
                     start);
  }
  return statement;
}

// Filters use the expression error number, so their messages start "Syntax error in filter
// expression".
ExprPtr ParseFilter(std::string_view text) { return Parser(text, ErrorNumber::kExpressionSyntax).ParseFilterText(); }

}  // namespace tf::dao::sql
