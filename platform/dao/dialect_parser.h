// Parsing the engine's SQL dialect into statements and filter expressions.
// See dialect.h for the accepted language and how to use the result.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/dao/dialect_ast.h"
#include "tfplatform/dao/dao_error.h"

namespace tf::dao::sql {

// Limits that keep parsing and every recursive walk of the tree safe. Texts
// beyond them are refused with the syntax error of their kind.
inline constexpr std::size_t kMaxDialectTextBytes = 64 * 1024;
inline constexpr int kMaxNesting = 100;           // parentheses, Not, unary minus, CHR( ... ) inside each other
inline constexpr int kMaxExpressionHeight = 500;  // below SQLite's own limit of 1000
// SQLite's parser stack holds 100 places; the statement around an expression
// and the estimate's error need the rest (see SqliteParserDepth).
inline constexpr int kMaxSqliteParserDepth = 64;
inline constexpr std::size_t kMaxListItems = 1000;  // columns, assignments, ORDER BY terms

// A SELECT, UPDATE or DELETE statement, with an optional trailing ";".
// Raises DaoError kQuerySyntax for anything else.
Statement ParseStatement(std::string_view text);

// A record set's source: a lone table name ("[Tag List PLC1]", "Resource"),
// read as SELECT * FROM it, or a SELECT statement. Raises DaoError kQuerySyntax.
Statement ParseRecordSource(std::string_view text);

// A filter: the expression of a WHERE clause, without the keyword.
// Raises DaoError kExpressionSyntax.
ExprPtr ParseFilter(std::string_view text);

}  // namespace tf::dao::sql
