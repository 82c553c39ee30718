#include "platform/dao/dialect_emitter.h"

#include <algorithm>

namespace tf::dao::sql {
namespace {

const char* OperatorText(BinaryOp op) {
  switch (op) {
    case BinaryOp::kEqual:
      return " = ";
    case BinaryOp::kNotEqual:
      return " <> ";
    case BinaryOp::kLess:
      return " < ";
    case BinaryOp::kLessEqual:
      return " <= ";
    case BinaryOp::kGreater:
      return " > ";
    case BinaryOp::kGreaterEqual:
      return " >= ";
    case BinaryOp::kAnd:
      return " AND ";
    case BinaryOp::kOr:
      return " OR ";
    case BinaryOp::kAdd:
      return " + ";
    case BinaryOp::kSubtract:
      return " - ";
    case BinaryOp::kConcat:
      return " || ";
  }
  return " ";
}

bool IsComparison(BinaryOp op) {
  return op == BinaryOp::kEqual || op == BinaryOp::kNotEqual || op == BinaryOp::kLess || op == BinaryOp::kLessEqual ||
         op == BinaryOp::kGreater || op == BinaryOp::kGreaterEqual;
}

// Texts compare without regard to case. A comparison with a column takes the
// column's collation (NOCASE for text columns); one between text
// expressions (a join, CHR, a literal) would compare bytes, so it gets NOCASE.
bool NeedsNoCase(const Expr& expr) {
  return IsComparison(expr.binary_op) && (expr.left->is_text || expr.right->is_text) &&
         expr.left->kind != Expr::Kind::kColumn && expr.right->kind != Expr::Kind::kColumn;
}

// How tightly SQLite binds what an expression is written as, loosest first.
// Parentheses are written only where SQLite would otherwise group the text
// differently from the parsed tree: SQLite's parser has a small fixed stack,
// and each needless parenthesis costs a place on it.
enum class Level { kOr, kAnd, kNot, kEquality, kRelational, kAdditive, kConcat, kUnary, kPrimary };

Level LevelOf(const Expr& expr) {
  switch (expr.kind) {
    case Expr::Kind::kColumn:
    case Expr::Kind::kLiteral:
    case Expr::Kind::kChr:
      return Level::kPrimary;
    case Expr::Kind::kUnary:
      if (expr.unary_op == UnaryOp::kNot) return Level::kNot;
      if (expr.unary_op == UnaryOp::kNegate) return Level::kUnary;
      return Level::kEquality;  // IS [NOT] NULL
    case Expr::Kind::kBinary:
      break;
  }
  switch (expr.binary_op) {
    case BinaryOp::kOr:
      return Level::kOr;
    case BinaryOp::kAnd:
      return Level::kAnd;
    case BinaryOp::kEqual:
    case BinaryOp::kNotEqual:
      return Level::kEquality;
    case BinaryOp::kLess:
    case BinaryOp::kLessEqual:
    case BinaryOp::kGreater:
    case BinaryOp::kGreaterEqual:
      return Level::kRelational;
    case BinaryOp::kAdd:
    case BinaryOp::kSubtract:
      return Level::kAdditive;
    case BinaryOp::kConcat:
      return Level::kConcat;
  }
  return Level::kPrimary;
}

void EmitColumn(const ColumnRef& column, const EmitOptions& options, std::string& out) {
  if (!column.qualifier.empty() && !options.drop_qualifiers) {
    const bool renamed = !options.table.empty() && NamesEqual(column.qualifier, options.source);
    AppendQuotedName(out, renamed ? options.table : std::string_view(column.qualifier));
    out += '.';
  }
  AppendQuotedName(out, column.name);
}

// The operand, in parentheses when it binds more loosely than `level`.
void EmitOperand(const Expr& operand, Level level, const EmitOptions& options, SqlText& out) {
  const bool parenthesise = LevelOf(operand) < level;
  if (parenthesise) out.sql += '(';
  EmitExpression(operand, options, out);
  if (parenthesise) out.sql += ')';
}

int OperandDepth(const Expr& operand, Level level) {
  return (LevelOf(operand) < level ? 1 : 0) + SqliteParserDepth(operand);
}

void EmitWhere(const Statement& statement, const EmitOptions& options, SqlText& out) {
  if (!statement.where) return;
  out.sql += " WHERE ";
  EmitExpression(*statement.where, options, out);
}

}  // namespace

void AppendQuotedName(std::string& out, std::string_view name) {
  out += '"';
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void EmitExpression(const Expr& expr, const EmitOptions& options, SqlText& out) {
  // Recursion is bounded by the parser's limit on the tree's height.
  switch (expr.kind) {
    case Expr::Kind::kColumn:
      EmitColumn(expr.column, options, out.sql);
      return;
    case Expr::Kind::kLiteral:
      if (expr.value.type == Value::Type::kNull) {
        out.sql += "NULL";
      } else {
        out.sql += '?';
        out.params.push_back(expr.value);
      }
      return;
    case Expr::Kind::kChr:
      out.sql += "char(";
      EmitExpression(*expr.left, options, out);
      out.sql += ')';
      return;
    case Expr::Kind::kUnary:
      switch (expr.unary_op) {
        case UnaryOp::kNot:
          out.sql += "NOT ";
          EmitOperand(*expr.left, Level::kNot, options, out);
          return;
        case UnaryOp::kNegate: {
          // A blank between two minus signs: "--" would start a comment.
          const bool negated_twice = expr.left->kind == Expr::Kind::kUnary && expr.left->unary_op == UnaryOp::kNegate;
          out.sql += negated_twice ? "- " : "-";
          EmitOperand(*expr.left, Level::kUnary, options, out);
          return;
        }
        case UnaryOp::kIsNull:
        case UnaryOp::kIsNotNull:
          EmitOperand(*expr.left, Level::kEquality, options, out);
          out.sql += expr.unary_op == UnaryOp::kIsNull ? " IS NULL" : " IS NOT NULL";
          return;
      }
      return;
    case Expr::Kind::kBinary: {
      // SQLite's binary operators all group to the left.
      const Level level = LevelOf(expr);
      EmitOperand(*expr.left, level, options, out);
      out.sql += OperatorText(expr.binary_op);
      if (NeedsNoCase(expr)) {
        EmitOperand(*expr.right, Level::kPrimary, options, out);
        out.sql += " COLLATE NOCASE";
      } else {
        EmitOperand(*expr.right, static_cast<Level>(static_cast<int>(level) + 1), options, out);
      }
      return;
    }
  }
}

int SqliteParserDepth(const Expr& expr) {
  // Mirrors EmitExpression; a left operand is reduced before its operator is
  // read, a right operand is read with the left side and the operator waiting.
  switch (expr.kind) {
    case Expr::Kind::kColumn:
    case Expr::Kind::kLiteral:
      return 1;
    case Expr::Kind::kChr:
      return 3 + SqliteParserDepth(*expr.left);  // char ( and the argument list
    case Expr::Kind::kUnary:
      if (expr.unary_op == UnaryOp::kNot) return 1 + OperandDepth(*expr.left, Level::kNot);
      if (expr.unary_op == UnaryOp::kNegate) return 1 + OperandDepth(*expr.left, Level::kUnary);
      return OperandDepth(*expr.left, Level::kEquality);
    case Expr::Kind::kBinary: {
      const Level level = LevelOf(expr);
      const Level right_level = NeedsNoCase(expr) ? Level::kPrimary : static_cast<Level>(static_cast<int>(level) + 1);
      return std::max(OperandDepth(*expr.left, level), 2 + OperandDepth(*expr.right, right_level));
    }
  }
  return 1;
}

SqlText EmitFilter(const Expr& expr, const EmitOptions& options) {
  SqlText out;
  EmitExpression(expr, options, out);
  return out;
}

SqlText EmitStatement(const Statement& statement, std::string_view table, const EmitOptions& options) {
  EmitOptions resolved = options;
  resolved.source = statement.source;
  resolved.table = table;
  SqlText out;
  std::string& sql = out.sql;
  switch (statement.kind) {
    case Statement::Kind::kSelect:
      sql += "SELECT ";
      if (statement.all_columns) {
        sql += '*';
      } else {
        for (std::size_t i = 0; i < statement.columns.size(); ++i) {
          if (i != 0) sql += ", ";
          EmitColumn(statement.columns[i], resolved, sql);
        }
      }
      sql += " FROM ";
      AppendQuotedName(sql, table);
      EmitWhere(statement, resolved, out);
      for (std::size_t i = 0; i < statement.order_by.size(); ++i) {
        sql += i == 0 ? " ORDER BY " : ", ";
        EmitColumn(statement.order_by[i].column, resolved, sql);
        sql += statement.order_by[i].descending ? " DESC" : " ASC";
      }
      break;
    case Statement::Kind::kUpdate:
      sql += "UPDATE ";
      AppendQuotedName(sql, table);
      sql += " SET ";
      for (std::size_t i = 0; i < statement.assignments.size(); ++i) {
        if (i != 0) sql += ", ";
        AppendQuotedName(sql, statement.assignments[i].column.name);
        sql += " = ";
        EmitExpression(*statement.assignments[i].value, resolved, out);
      }
      EmitWhere(statement, resolved, out);
      break;
    case Statement::Kind::kDelete:
      sql += "DELETE FROM ";
      AppendQuotedName(sql, table);
      EmitWhere(statement, resolved, out);
      break;
  }
  return out;
}

}  // namespace tf::dao::sql
