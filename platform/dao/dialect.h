// The translator from the engine's SQL dialect to SQLite, for the engine
// access layer only.
//
// Accepted language (keywords in any case):
//   statement := SELECT ( * | column {, column} ) FROM name [WHERE expr]
//                     [ORDER BY column [ASC|DESC] {, column [ASC|DESC]}] [;]
//              | UPDATE name SET column = expr {, column = expr} [WHERE expr] [;]
//              | DELETE [*] FROM name [WHERE expr] [;]
//   filter    := expr                       (a WHERE clause without the keyword)
//   source    := name [;] | SELECT ...      (a record set's source)
//   column    := name | name . name         (qualified: the qualifier must name
//                                            the statement's source)
//   name      := [anything but "]"]  |  bare word (letters, digits, _, not a
//                reserved word: SELECT FROM WHERE ORDER BY ASC DESC UPDATE SET
//                DELETE AND OR NOT NULL IS)
//   expr      : Or < And < Not < comparison (= <> < <= > >=, Is [Not] Null)
//               < + - < unary - < primary
//   primary   := ( expr ) | column | 'text' ('' is a quote) | integer | decimal
//              | #m/d/yyyy [h:m[:s]]# | Null | CHR(expr)
//
// What it means in SQLite:
//   - A bracketed name is opaque: whatever it holds (blanks, quotes, "#",
//     "+", ";", "--") it is written as ONE quoted identifier. Bare names are
//     quoted too. Column names are not checked here: the layer checks them
//     against the table (see ReferencedColumns and NamesEqual).
//   - "+" joins texts (SQLite "||") when either operand is known to be text: a
//     text literal, CHR(n) or such a join; otherwise it adds ("[ID]+1"). Two
//     text columns joined with "+" therefore add; the system never does that.
//   - CHR(n) of a constant 0..255 is the character with that code point
//     (Latin-1 = Unicode there), folded at parse time together with the
//     constant texts around it: 'O''Neil' + CHR(124) + 'x' is one value.
//   - A date literal is local time converted with tf::DateFromLocalTime into
//     the automation date that date columns store as REAL, so "=" and "<>"
//     against a stored stamp are exact. An invalid date is a syntax error.
//   - Literals become "?" parameters (see SqlText); parentheses are written
//     where SQLite's precedence needs them. Names are compared by SQLite
//     (ASCII case-insensitively), texts by the column's collation (NOCASE for
//     text columns); a text comparison with no column on either side is given
//     COLLATE NOCASE.
//   - Whatever parses, emitted over a table that has the names it references,
//     prepares in SQLite as exactly one statement (the fuzz target checks it).
//
// Errors: anything else raises tf::dao::DaoError with kQuerySyntax (statements,
// record sources) or kExpressionSyntax (filters); the message names the token
// not understood and its position ("unexpected 'LIKE' at position 29"). Texts
// over kMaxDialectTextBytes, nesting over kMaxNesting, trees higher than
// kMaxExpressionHeight, expressions deeper than SQLite's parser takes
// (kMaxSqliteParserDepth) and lists over kMaxListItems are refused the same
// way, so no input can exhaust the stack here or in SQLite. Memory
// exhaustion raises std::bad_alloc. An expression the layer builds itself
// (joining two filters with AND, say) stays within SQLite's parser when
// SqliteParserDepth of it stays within kMaxSqliteParserDepth.
//
// Typical use by the layer:
//   sql::Statement statement = sql::ParseStatement(text);
//   // resolve statement.source (a table, or a stored query's table);
//   // check sql::ReferencedColumns(statement) against the table's columns
//   sql::SqlText out = sql::EmitStatement(statement, table, {.drop_qualifiers = true});
//   // prepare (or reuse, keyed by out.sql) and bind out.params: kInteger as
//   // int64, kReal and kDate as double, kText as text with its size.
//
//   sql::ExprPtr filter = sql::ParseFilter(criteria);    // FindFirst etc.
//   sql::SqlText where = sql::EmitFilter(*filter);        // append after "WHERE "
//
// Parsing is a hand-written lexer and recursive descent, linear in the text.
#pragma once

#include "platform/dao/dialect_ast.h"
#include "platform/dao/dialect_emitter.h"
#include "platform/dao/dialect_parser.h"
