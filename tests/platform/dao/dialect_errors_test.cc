// What the dialect does not understand raises the engine's syntax errors,
// naming the token and its position; no input exhausts the stack.
#include <gtest/gtest.h>

#include "tests/platform/dao/dialect_test_db.h"

namespace tf::dao::sql::testing {
namespace {

// The error that parsing raises, or a failure when it raises none.
DaoError ErrorOf(std::string_view text, bool filter) {
  // Only DaoError is caught. Any other exception escapes and fails the test on its own.
  try {
    if (filter) {
      ParseFilter(text);
    } else {
      ParseStatement(text);
    }
  } catch (const DaoError& error) {
    return error;
  }
  // When the text parses, a non-fatal failure is recorded and a generic error with an empty
  // message is returned. The caller's number and message checks then fail too, rather than crash.
  ADD_FAILURE() << "parsed: " << text;
  return DaoError(ErrorNumber::kGeneric, "");
}

// The message is matched as a substring. The prefix that names the kind of text is therefore left
// out of these cases.
struct BadText {
  bool filter;
  std::string text;
  std::string message;  // expected part of the message
};

// Positions are 1-based. In "SELECT * FROM [T] WHERE [a] LIKE 'x'" the L of LIKE is the 29th
// character. End of text is reported at length plus one, for example 22 for the 21-character
// "SELECT * FROM t WHERE", and 1 for empty text. Bytes that are not valid UTF-8 are shown as \xNN
// of the first byte. A token longer than 40 characters is shown as its first 40 followed by "...".
TEST(DialectErrorsTest, NamesWhatItDidNotUnderstand) {
  const BadText cases[] = {
      {false, "SELECT * FROM [T] WHERE [a] LIKE 'x'", "unexpected 'LIKE' (expected end of text) at position 29"},
      {false, "INSERT INTO t VALUES (1)", "unexpected 'INSERT' (expected SELECT, UPDATE or DELETE) at position 1"},
      {false, "SELECT * FROM t GROUP BY a", "unexpected 'GROUP' (expected end of text) at position 17"},
      {false, "SELECT * FROM t WHERE a IN (1, 2)", "unexpected 'IN' (expected end of text) at position 25"},
      {false, "SELECT * FROM t WHERE a = \"x\"", "unexpected character '\"' at position 27"},
      {false, "SELECT * FROM t; DELETE FROM t", "unexpected 'DELETE' (expected end of text) at position 18"},
      {false, "SELECT * FROM t;;", "unexpected ';' (expected end of text) at position 17"},
      {false, "SELECT * FROM t WHERE", "unexpected end of text (expected an expression) at position 22"},
      {false, "SELECT a b FROM t", "unexpected 'b' (expected FROM) at position 10"},
      {false, "SELECT * FROM Select", "unexpected 'Select' (expected a table name) at position 15"},
      {false, "SELECT * FROM t ORDER a", "unexpected 'a' (expected BY) at position 23"},
      {false, "UPDATE t SET a == 1", "unexpected '=' (expected an expression) at position 17"},
      {false, "UPDATE t SET x.a = 1", "qualifier 'x' does not name the source 't' at position 14"},
      {false, "SELECT * FROM [A] WHERE B.c = 1", "qualifier 'B' does not name the source 'A' at position 25"},
      {false, "DELETE t WHERE a = 1", "unexpected 't' (expected FROM) at position 8"},
      {false, "", "unexpected end of text (expected SELECT, UPDATE or DELETE) at position 1"},
      {true, "[a] = 'unterminated", "unterminated text literal at position 7"},
      {true, "[a = 1", "unterminated bracketed name at position 1"},
      {true, "[] = 1", "empty name '[]' at position 1"},
      {true, "a = #12/24/2005", "unterminated date literal at position 5"},
      {true, "a = 1;", "unexpected ';' (expected end of text) at position 6"},
      {true, "a != 1", "unexpected character '!' at position 3"},
      {true, "a = 1 AND", "unexpected end of text (expected an expression) at position 10"},
      {true, "Level = 1 And Or b = 2", "unexpected 'Or' (expected an expression) at position 15"},
      {true, "a = (1", "unexpected end of text (expected ')') at position 7"},
      {true, "a = 1)", "unexpected ')' (expected end of text) at position 6"},
      {true, "a Is 1", "unexpected '1' (expected NULL) at position 6"},
      {true, "a = 1 \xC3\xBC", "unexpected character '\xC3\xBC' at position 7"},
      {true, "a = 1 \x01", "unexpected character '\\x01' at position 7"},
      // Bytes that are no UTF-8 (overlong forms, surrogates, past U+10FFFF) are
      // shown byte by byte, never passed on as a character.
      {true, "a = 1 \xE0\x80\xAF", "unexpected character '\\xE0' at position 7"},
      {true, "a = 1 \xC0\xAF", "unexpected character '\\xC0' at position 7"},
      {true, "a = 1 \xED\xA0\x80", "unexpected character '\\xED' at position 7"},
      {true, "a = 1 \xF4\x90\x80\x80", "unexpected character '\\xF4' at position 7"},
      {true, "a = 1 \xF0\x9F\x98\x80", "unexpected character '\xF0\x9F\x98\x80' at position 7"},
      {true, std::string("a = 'x\0y'", 9), "unexpected character '\\x00' at position 7"},
      {true, "a = [x].", "unexpected end of text (expected a column name) at position 9"},
      {true, "a = CHR(256)", "CHR code 256 out of range 0..255 at position 9"},
      {true, "a = CHR(-1)", "CHR code -1 out of range 0..255 at position 9"},
      {true, "a = CHR('A')", "CHR needs a whole number at position 9"},
      {true, "a = CHR(1.5)", "CHR needs a whole number at position 9"},
      {true, "a = #13/1/2005#", "invalid date '#13/1/2005#' at position 5"},
      {true, "a = #2/30/2005#", "invalid date '#2/30/2005#' at position 5"},
      {true, "a = #12/24/2005 24:00:00#", "invalid date '#12/24/2005 24:00:00#' at position 5"},
      {true, "a = #12/24/99#", "invalid date '#12/24/99#' at position 5"},
      {true, "a = #2005-12-24#", "invalid date '#2005-12-24#' at position 5"},
      {true, "a = #12/24/2005 8#", "invalid date '#12/24/2005 8#' at position 5"},
      {true, "a = #12/24/200508:05#", "invalid date '#12/24/200508:05#' at position 5"},
      {true, "a = SELECT", "unexpected 'SELECT' (expected an expression) at position 5"},
      {true, "a = '" + std::string(100, 'x'), "unterminated text literal at position 5"},
      {true, "[" + std::string(100, 'n') + "] x", "unexpected 'x' (expected end of text) at position 104"},
      {true, "b = " + std::string(60, 'z') + "!", "unexpected character '!' at position 65"},
      {true, "b ~ " + std::string(60, 'z'), "unexpected character '~' at position 3"},
      {true, "b " + std::string(60, 'z'), "unexpected '" + std::string(40, 'z') + "...' (expected end of text)"},
  };
  for (const BadText& c : cases) {
    const DaoError error = ErrorOf(c.text, c.filter);
    // Filter errors carry kExpressionSyntax and statement errors carry kQuerySyntax, whatever the
    // message.
    EXPECT_EQ(error.Number(), c.filter ? ErrorNumber::kExpressionSyntax : ErrorNumber::kQuerySyntax) << c.text;
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
        << c.text << "\n  gave: " << error.what() << "\n  want: " << c.message;
  }
}

// The full message starts with a prefix naming the kind of text; "SELECT" reports its end at
// position 7. The two kinds also carry different Status values.
TEST(DialectErrorsTest, MessagesSayWhichKindOfText) {
  EXPECT_STREQ(ErrorOf("a = ", true).what(),
               "Syntax error in filter expression: unexpected end of text (expected an expression) at position 5");
  EXPECT_STREQ(ErrorOf("SELECT", false).what(),
               "Syntax error in query: unexpected end of text (expected a column name) at position 7");
  EXPECT_EQ(ErrorOf("a", false).Status(), static_cast<HRESULT>(0x800A0C03));
  EXPECT_EQ(ErrorOf("a =", true).Status(), static_cast<HRESULT>(0x800A0C05));
}

// Each of these texts parses as something other than a single SELECT or a single bracketed source.
// Each must be refused with kQuerySyntax.
TEST(DialectErrorsTest, RecordSourceRefusesWhatIsNotASelect) {
  for (const char* text : {"UPDATE t SET a = 1", "delete FROM t", "[a] [b]", "[a]; x"}) {
    try {
      ParseRecordSource(text);
      ADD_FAILURE() << "parsed: " << text;
    } catch (const DaoError& error) {
      EXPECT_EQ(error.Number(), ErrorNumber::kQuerySyntax) << text;
    }
  }
}

std::string Repeat(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// Deep parentheses, NOT, unary minus and CHR calls hit the nesting limit. Long chains of binary
// operators hit "too complex". Mixed shapes count toward the nesting limit sooner: 40 OR groups or
// 30 CHR calls are already refused. 100000 opening parentheses report the length, not the nesting,
// so the length check comes first. The literal case is kMaxDialectTextBytes of text plus six more
// bytes.
TEST(DialectErrorsTest, DeepNestingAndLongTextsAreRefused) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {Repeat("(", 10000) + "1" + Repeat(")", 10000), "nested too deeply"},
      {Repeat("NOT ", 10000) + "b", "nested too deeply"},
      {"a = " + Repeat("-", 30000) + "1", "nested too deeply"},
      {"a = " + Repeat("CHR(", 10000) + "65" + Repeat(")", 10000), "nested too deeply"},
      {"a = 1" + Repeat("+1", 20000), "too complex"},
      {"a = 1" + Repeat(" OR a = 1", 5000), "too complex"},
      {"a = 1" + Repeat(" OR (a = 1", 40) + Repeat(")", 40), "nested too deeply"},
      {Repeat("a + CHR(", 30) + "65" + Repeat(")", 30) + " = 'x'", "nested too deeply"},
      {"a = '" + std::string(kMaxDialectTextBytes, 'x') + "'", "longer than 65536 bytes"},
      {Repeat("(", 100000) + "1", "longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    const DaoError error = ErrorOf(c.text, true);
    EXPECT_EQ(error.Number(), ErrorNumber::kExpressionSyntax);
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
  // Within the limits, nesting and long joins translate, and SQLite takes them.
  TestDb db;
  // Exactly kMaxNesting parentheses around a comparison still parse, and SQLite runs the result,
  // selecting ID 3.
  SqlText nested = EmitFilter(*ParseFilter(Repeat("(", kMaxNesting) + "[ID] = 3" + Repeat(")", kMaxNesting)));
  SqlText query{R"(SELECT * FROM "Structure PLC1" WHERE )" + nested.sql, nested.params};
  EXPECT_EQ(db.Run(query), std::vector<std::string>{"3"});
  // A chain of kMaxExpressionHeight - 2 ORs is accepted, and SQLite runs it, selecting only ID 4.
  SqlText chain = EmitFilter(*ParseFilter("[ID] = 0" + Repeat(" OR [ID] = 4", kMaxExpressionHeight - 2)));
  SqlText long_query{R"(SELECT * FROM "Structure PLC1" WHERE )" + chain.sql, chain.params};
  EXPECT_EQ(db.Run(long_query), std::vector<std::string>{"4"});
}

// SQLite's parser has a small fixed stack: the deepest expression of each
// shape that the translator accepts still prepares, in the statement that
// leaves SQLite the least room.
TEST(DialectErrorsTest, DeepestAcceptedExpressionStillPrepares) {
  const struct {
    const char* open;
    const char* close;
  } shapes[] = {
      {"[ID] = 0 OR ([ID] = 0 AND (", "))"},
      {"[Symbol Name] + CHR(", ")"},
      {"[ID] OR [ID] AND NOT [ID] = [ID] < [ID] + 'x' + CHR(", ")"},
      {"NOT -(", ")"},
      {"([ID] - (", ")) Is Not Null"},
  };
  TestDb db;
  // For each shape the depth grows until ParseFilter refuses with "nested too deeply". The loop
  // has no other stop, so it relies on that limit. depth ends as the largest repeat count that
  // parsed. It stays 0 when even one copy fails, which the assert catches.
  for (const auto& shape : shapes) {
    int depth = 0;
    for (;; ++depth) {
      const std::string value = Repeat(shape.open, depth + 1) + "[ID]" + Repeat(shape.close, depth + 1);
      try {
        ParseFilter(value);
      } catch (const DaoError& error) {
        EXPECT_NE(std::string(error.what()).find("nested too deeply"), std::string::npos) << error.what();
        break;
      }
    }
    ASSERT_GT(depth, 0) << shape.open;
    const std::string value = Repeat(shape.open, depth) + "[ID]" + Repeat(shape.close, depth);
    // The deepest accepted value appears twice, in SET and in WHERE, behind another assignment.
    // Run must not throw when SQLite prepares it.
    Statement statement =
        ParseStatement("UPDATE [Structure PLC1] SET [Level] = 1, [Symbol Name] = " + value + " WHERE " + value);
    db.Run(EmitStatement(statement, statement.source));
  }
}

}  // namespace
}  // namespace tf::dao::sql::testing
