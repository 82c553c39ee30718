// Writing parsed dialect as SQLite text with `?` parameters.
// See dialect.h for the whole translator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dialect_ast.h"

namespace tf::dao::sql {

// SQLite text and the values for its `?` parameters, in order. Every literal
// of the dialect becomes a parameter (NULL excepted), so texts that differ
// only in their literals give the same `sql`: it can key a cache of prepared
// statements.
struct SqlText {
  std::string sql;
  std::vector<Value> params;
};

struct EmitOptions {
  // Write every column without its qualifier ("SortDescend.ID" as "ID").
  bool drop_qualifiers = false;
  // A qualifier equal to `source` (ASCII letters compared without regard to
  // case) is written as `table`: a statement over a stored query, resolved to
  // the query's table, keeps its qualified names valid.
  std::string_view source;
  std::string_view table;
};

// Appends `name` as one SQLite identifier: in double quotes, inner double
// quotes doubled. Whatever the name holds, it stays one name.
void AppendQuotedName(std::string& out, std::string_view name);

// Appends the expression to `out.sql` and its literals to `out.params`.
// SQLite groups the text exactly as the parsed tree does: parentheses stand
// where SQLite's precedence needs them (the dialect's "+" binds like "-",
// SQLite's "||" more tightly than both).
void EmitExpression(const Expr& expr, const EmitOptions& options, SqlText& out);

// How many places SQLite's parser stack takes, at most, while it reads the
// expression as EmitExpression writes it (an estimate from above: each
// operator and opening parenthesis waiting for its right side, each pending
// unary operator or function call). SQLite's parser stack is small and fixed,
// so the parser refuses expressions above kMaxSqliteParserDepth.
int SqliteParserDepth(const Expr& expr);

// A filter on its own, for "... WHERE <sql>".
SqlText EmitFilter(const Expr& expr, const EmitOptions& options = {});

// The whole statement over `table` (the statement's source or what the
// layer resolved it to): SELECT * | columns FROM table [WHERE] [ORDER BY],
// UPDATE table SET ... [WHERE] (assigned columns never qualified, as SQLite
// wants), DELETE FROM table [WHERE]. Qualifiers naming the statement's source
// are written as `table` unless `drop_qualifiers` is set; `options.source`
// and `options.table` are ignored.
SqlText EmitStatement(const Statement& statement, std::string_view table, const EmitOptions& options = {});

}  // namespace tf::dao::sql
