// The parsed form of the engine's SQL dialect: statements and expressions.
// Produced by the parser (dialect_parser.h), turned into SQLite text by the
// emitter (dialect_emitter.h). See dialect.h for the whole translator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tf::dao::sql {

// A constant of the dialect. Dates are automation dates (days since
// 30 December 1899, local time) and are bound to SQLite as REAL, which is how
// date columns store them. Texts are UTF-8 and length-counted: CHR(0) puts a
// zero character inside, so bind them with their size.
struct Value {
  enum class Type { kNull, kInteger, kReal, kText, kDate };

  Type type = Type::kNull;
  std::int64_t integer = 0;  // kInteger
  double real = 0.0;         // kReal and kDate
  std::string text;          // kText

  static Value Null() { return {}; }
  static Value Integer(std::int64_t v) { return {Type::kInteger, v, 0.0, {}}; }
  static Value Real(double v) { return {Type::kReal, 0, v, {}}; }
  static Value Date(double v) { return {Type::kDate, 0, v, {}}; }
  static Value Text(std::string v) { return {Type::kText, 0, 0.0, std::move(v)}; }

  friend bool operator==(const Value&, const Value&) = default;
};

// A column name as written, without brackets; `qualifier` is empty when the
// name is not qualified (an empty bracketed name is refused by the parser, so
// empty always means absent).
struct ColumnRef {
  std::string qualifier;
  std::string name;
  std::size_t position = 0;  // byte offset of the reference in the parsed text
};

enum class UnaryOp { kNot, kNegate, kIsNull, kIsNotNull };

enum class BinaryOp {
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kAnd,
  kOr,
  kAdd,       // arithmetic +
  kSubtract,  // arithmetic -
  kConcat,    // + where either operand is text
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  enum class Kind {
    kColumn,   // column
    kLiteral,  // value
    kUnary,    // unary_op applied to left
    kBinary,   // binary_op of left and right
    kChr,      // CHR(left) whose argument is not a constant
  };

  Kind kind = Kind::kLiteral;
  ColumnRef column;
  Value value;
  UnaryOp unary_op = UnaryOp::kNot;
  BinaryOp binary_op = BinaryOp::kEqual;
  ExprPtr left;
  ExprPtr right;
  // True when the expression is known to give text: a text literal, CHR(n),
  // or a join with + of which either side is text.
  bool is_text = false;
  // Byte offset in the parsed text where the expression starts.
  std::size_t position = 0;
  // Number of nodes on the longest path down from here (a leaf is 1); kept
  // small by the parser so that walking the tree recursively is safe.
  int height = 1;
};

struct OrderTerm {
  ColumnRef column;
  bool descending = false;
};

struct Assignment {
  ColumnRef column;  // its qualifier, if any, named the statement's source
  ExprPtr value;
};

struct Statement {
  enum class Kind { kSelect, kUpdate, kDelete };

  Kind kind = Kind::kSelect;
  // The table or stored query named after FROM or UPDATE, without brackets.
  std::string source;
  bool all_columns = false;        // SELECT *
  std::vector<ColumnRef> columns;  // SELECT column list (empty with *)
  std::vector<Assignment> assignments;
  ExprPtr where;  // null without WHERE
  std::vector<OrderTerm> order_by;
};

// Whether two names are one name to SQLite: ASCII letters compare without
// regard to case, every other byte exactly.
bool NamesEqual(std::string_view a, std::string_view b);

// Every column the statement or expression names, in order of appearance,
// duplicates included (select list, assignments, WHERE, ORDER BY).
std::vector<const ColumnRef*> ReferencedColumns(const Statement& statement);
void AppendReferencedColumns(const Expr& expr, std::vector<const ColumnRef*>& out);

}  // namespace tf::dao::sql
