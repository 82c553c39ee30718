// How the dialect's names, literals and operators come out in SQLite.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/dao/dialect_test_db.h"

namespace tf::dao::sql::testing {
namespace {

// Parses a dialect filter and emits it with the given options, which are the defaults unless a
// test asks to drop or rename qualifiers.
SqlText Filter(std::string_view text, const EmitOptions& options = {}) {
  return EmitFilter(*ParseFilter(text), options);
}

// Runs SELECT * FROM the quoted table WHERE the emitted filter, with the filter's parameters, on
// the fixture. It sorts the first-column values as strings, so expectations do not depend on scan
// order. For example, [ID]+1 = 4 on Structure PLC1 gives {"3"}.
std::vector<std::string> Select(TestDb& db, std::string_view table, std::string_view filter) {
  SqlText where = Filter(filter);
  SqlText query;
  query.sql = "SELECT * FROM ";
  AppendQuotedName(query.sql, table);
  query.sql += " WHERE " + where.sql;
  query.params = where.params;
  std::vector<std::string> rows = db.Run(query);
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(DialectTranslationTest, EveryNameIsQuotedAndEveryLiteralAParameter) {
  // Mixed-case keywords, and both bracketed and bare names, come out as uppercase keywords and
  // double-quoted identifiers. Each literal becomes one ? with its value, in order.
  SqlText out = Filter("Level = 1 and [Symbol Name]= 'x' AND ([Data Type] = 32 OR [Data Type] = 64)");
  EXPECT_EQ(out.sql, R"("Level" = ? AND "Symbol Name" = ? AND ("Data Type" = ? OR "Data Type" = ?))");
  EXPECT_EQ(out.params,
            (std::vector<Value>{Value::Integer(1), Value::Text("x"), Value::Integer(32), Value::Integer(64)}));
}

TEST(DialectTranslationTest, FiltersDifferingOnlyInLiteralsGiveTheSameText) {
  SqlText plain = Filter("[Symbol Name] = 'Motor' AND [Level] = 1");
  // The folded constant equals what QuoteText gives for O'Neil|x, and it travels as a single Text
  // parameter. That leaves the SQL text identical to the plain filter's.
  SqlText joined = Filter("[Symbol Name] = 'O''Neil' + CHR(124) + 'x' AND [Level] = 7");
  EXPECT_EQ(plain.sql, joined.sql);
  EXPECT_EQ(joined.params, (std::vector<Value>{Value::Text("O'Neil|x"), Value::Integer(7)}));
}

TEST(DialectTranslationTest, UpdateOverStoredQueryResolvesToTheTable) {
  // From the highest ID, so that a plain UPDATE meets no duplicate key.
  Statement statement = ParseStatement("UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=8));");
  EXPECT_EQ(statement.source, "SortDescend");
  EmitOptions drop;
  drop.drop_qualifiers = true;
  // With drop_qualifiers set, the SortDescend. prefixes vanish, and the stored query's name is
  // replaced by the given table.
  SqlText dropped = EmitStatement(statement, "Structure PLC1", drop);
  EXPECT_EQ(dropped.sql, R"(UPDATE "Structure PLC1" SET "ID" = "ID" + ? WHERE "ID" >= ?)");
  EXPECT_EQ(dropped.params, (std::vector<Value>{Value::Integer(1), Value::Integer(8)}));
  // Kept qualifiers name the resolved table, so they stay valid.
  SqlText kept = EmitStatement(statement, "Structure PLC1");
  EXPECT_EQ(kept.sql, R"(UPDATE "Structure PLC1" SET "ID" = "ID" + ? WHERE "Structure PLC1"."ID" >= ?)");
  TestDb db;
  // Of the fixture's IDs 1 to 8, only 8 matches ID >= 8, so it becomes 9 and the IDs above 5 read
  // 6, 7, 9.
  db.Run(kept);
  EXPECT_EQ(db.Column(R"(SELECT "ID" FROM "Structure PLC1" WHERE "ID" > 5 ORDER BY "ID")"),
            (std::vector<std::string>{"6", "7", "9"}));
}

// The cases show that keywords come out uppercase and bare names quoted, DELETE * loses its star,
// and an ORDER BY key without direction gets ASC. They also show that a trailing ';' is dropped,
// Null stays the literal NULL, and + with a text operand becomes ||.
TEST(DialectTranslationTest, StatementsComeOutWhole) {
  struct {
    const char* text;
    const char* sql;
  } cases[] = {
      {"SELECT [Data Type], [EUHi] FROM [Tag List A]", R"(SELECT "Data Type", "EUHi" FROM "Tag List A")"},
      {"select * from [S] where id = 1 order by Level desc, [ID];",
       R"(SELECT * FROM "S" WHERE "id" = ? ORDER BY "Level" DESC, "ID" ASC)"},
      {"DELETE * FROM T WHERE a <> 2", R"(DELETE FROM "T" WHERE "a" <> ?)"},
      {"UPDATE [T] SET a = Null, [b c] = 'x' + [d]", R"(UPDATE "T" SET "a" = NULL, "b c" = ? || "d")"},
  };
  for (const auto& c : cases) {
    Statement statement = ParseStatement(c.text);
    EXPECT_EQ(EmitStatement(statement, statement.source).sql, c.sql) << c.text;
  }
}

// + turns into || as soon as either side is text, whether a literal or a CHR result. In SQLite a
// || expression carries no column collation, so the emitted COLLATE NOCASE on the literal is what
// makes 'm1-pn1' match M1-PN1.
TEST(DialectTranslationTest, PlusJoinsTextsAndAddsNumbers) {
  struct {
    const char* filter;
    const char* sql;
  } cases[] = {
      {"[ID]+1 = 4", R"("ID" + ? = ?)"},
      {"[Address] + '-' + [Connection] = 'm1-pn1'", R"("Address" || ? || "Connection" = ? COLLATE NOCASE)"},
      {"CHR([Level] + 64) + [Address] = 'AM1'", R"(char("Level" + ?) || "Address" = ? COLLATE NOCASE)"},
      {"[ID] - -2 = 5", R"("ID" - ? = ?)"},
      {"-[ID] = -3", R"(-"ID" = ?)"},
      // The dialect's + binds like -, SQLite's || more tightly than both.
      {"[ID] + 1 + 'x' = '4X'", R"(("ID" + ?) || ? = ? COLLATE NOCASE)"},
      {"'x' + ([ID] + 1) = 'X4'", R"(? || ("ID" + ?) = ? COLLATE NOCASE)"},
      {"[ID] - ([Level] - 1) = 2", R"("ID" - ("Level" - ?) = ?)"},
      {"-([ID] + 1) = -4", R"(-("ID" + ?) = ?)"},
      {"- -[ID] = 3", R"(- -"ID" = ?)"},
      {"([ID] = 3) = ([Level] = 2)", R"("ID" = ? = ("Level" = ?))"},
  };
  for (const auto& c : cases) EXPECT_EQ(Filter(c.filter).sql, c.sql) << c.filter;
  TestDb db;
  EXPECT_EQ(Select(db, "Structure PLC1", "[ID]+1 = 4"), std::vector<std::string>{"3"});
  EXPECT_EQ(Select(db, "Tag List PLC1", "[Address] + '-' + [Connection] = 'm1-pn1'"),
            std::vector<std::string>{"Motor"});
  // For row 3, CHR(2 + 64) gives 'B' and the name is 'Sub', so the value is 'BSub', which matches
  // 'Bsub' without regard to case. Row 2 gives 'BSpeed'.
  EXPECT_EQ(Select(db, "Structure PLC1", "CHR([Level] + 64) + [Symbol Name] = 'Bsub'"), std::vector<std::string>{"3"});
  EXPECT_EQ(Select(db, "Structure PLC1", "[ID] - -2 = 5"), std::vector<std::string>{"3"});
  // (3 + 1) joined with 'x' is '4x', which equals '4X' under NOCASE.
  EXPECT_EQ(Select(db, "Structure PLC1", "[ID] + 1 + 'x' = '4X'"), std::vector<std::string>{"3"});
  EXPECT_EQ(Select(db, "Structure PLC1", "'x' + ([ID] + 1) = 'X4'"), std::vector<std::string>{"3"});
  // Row 3 gives 3 - (2 - 1) = 2 and row 4 gives 4 - (3 - 1) = 2. Rows 1 and 2 both give 1.
  EXPECT_EQ(Select(db, "Structure PLC1", "[ID] - ([Level] - 1) = 2"), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(Select(db, "Structure PLC1", "-([ID] + 1) = -4"), std::vector<std::string>{"3"});
  EXPECT_EQ(Select(db, "Structure PLC1", "- -[ID] = 3"), std::vector<std::string>{"3"});
  // Both sides are 0 or 1. Row 3 is true on both sides. Rows 1, 5, 8 (level 1) and row 4 (level 3)
  // are false on both sides. Rows 2, 6, 7 fail because their sides differ.
  EXPECT_EQ(Select(db, "Structure PLC1", "([ID] = 3) = ([Level] = 2)"),
            (std::vector<std::string>{"1", "3", "4", "5", "8"}));
}

// Constant texts and CHR calls are evaluated during translation into a single Text parameter.
// CHR(0) keeps a NUL byte inside the value, and text shaped like SQL stays data.
TEST(DialectTranslationTest, ConstantTextsFoldIntoOneValue) {
  struct {
    const char* filter;
    std::string text;
  } cases[] = {
      {"a = 'O''Neil' + CHR(124) + 'x'", "O'Neil|x"},
      {"a = ''''", "'"},
      {"a = ''", ""},
      {"a = CHR(65) + CHR(66)", "AB"},
      {"a = chr(233)", "\xC3\xA9"},  // code points above 127 come out as UTF-8
      {"a = 'x' + (CHR(0) + 'y')", std::string("x\0y", 3)},
      {"a = '[b]; DROP TABLE t; --'", "[b]; DROP TABLE t; --"},
  };
  for (const auto& c : cases) {
    SqlText out = Filter(c.filter);
    EXPECT_EQ(out.sql, R"("a" = ?)") << c.filter;
    EXPECT_EQ(out.params, std::vector<Value>{Value::Text(c.text)}) << c.filter;
  }
}

TEST(DialectTranslationTest, NumbersNullAndIsNull) {
  EXPECT_EQ(Filter("a = 12").params, std::vector<Value>{Value::Integer(12)});
  EXPECT_EQ(Filter("a = -1.5").params, std::vector<Value>{Value::Real(-1.5)});
  // Two negations of a literal fold into the positive integer 3.
  EXPECT_EQ(Filter("a = - -3").params, std::vector<Value>{Value::Integer(3)});
  EXPECT_EQ(Filter("a = 9223372036854775807").params, std::vector<Value>{Value::Integer(INT64_MAX)});
  EXPECT_EQ(Filter("a = -9223372036854775807").params, std::vector<Value>{Value::Integer(-INT64_MAX)});
  // A literal beyond the int64 range becomes a Real instead of overflowing.
  EXPECT_EQ(Filter("a = 99999999999999999999").params, std::vector<Value>{Value::Real(1e20)});
  EXPECT_EQ(Filter("a = Null").sql, R"("a" = NULL)");
  EXPECT_EQ(Filter("a Is Null Or Not b IS NOT NULL").sql, R"("a" IS NULL OR NOT "b" IS NOT NULL)");
  EXPECT_EQ(Filter("Not (a Or b) And (Not a) Is Null").sql, R"(NOT ("a" OR "b") AND (NOT "a") IS NULL)");
  TestDb db;
  // Among the Structure PLC1 rows, only row 2 has a Connection.
  EXPECT_EQ(Select(db, "Structure PLC1", "[Connection] Is Not Null"), std::vector<std::string>{"2"});
  // The level 1 rows are 1, 5 and 8; 'db2' matches DB2 without regard to case and removes row 5.
  EXPECT_EQ(Select(db, "Structure PLC1", "Not [Level] > 1 And Not ([Symbol Name] = 'db2')"),
            (std::vector<std::string>{"1", "8"}));
}

TEST(DialectTranslationTest, DateLiteralIsTheAutomationDateExactly) {
  // Leading zeros, omitted seconds and spaces inside the # marks all give the same value.
  for (const char* filter : {"[Time Stamp] = #12/24/2005 08:05:00#", "[Time Stamp] = #12/24/2005 8:5:0#",
                             "[Time Stamp] = #12/24/2005 8:05#", "[Time Stamp] = # 12/24/2005 08:05:00 #"}) {
    SqlText out = Filter(filter);
    ASSERT_EQ(out.params.size(), 1u) << filter;
    EXPECT_EQ(out.params[0].type, Value::Type::kDate) << filter;
    EXPECT_EQ(out.params[0].real, kStamp) << filter;  // bit for bit, not nearly
  }
  // A date without a time stands for midnight, a whole day count.
  EXPECT_EQ(Filter("d = #12/24/2005#").params, std::vector<Value>{Value::Date(38710.0)});
  EXPECT_EQ(Filter("d = #12/30/1899 00:00:00#").params, std::vector<Value>{Value::Date(0.0)});
  EXPECT_EQ(Filter("d = #2/29/2000#").params, std::vector<Value>{Value::Date(36585.0)});
  TestDb db;
  // DB1 and Motor are stored at the stamp itself. Pump and O'Neil|x are one second earlier and
  // Valve one day earlier.
  EXPECT_EQ(Select(db, "Tag List PLC1", "[Time Stamp] = #12/24/2005 08:05:00#"),
            (std::vector<std::string>{"DB1", "Motor"}));
  // Only Valve lies below 08:04:59; the rows one second before the stamp do not.
  EXPECT_EQ(Select(db, "Tag List PLC1", "[Time Stamp] < #12/24/2005 08:04:59#"), std::vector<std::string>{"Valve"});
}

// Table and column names made of what would break a naive translation: each
// stays one identifier, and nothing in it runs as SQL.
TEST(DialectTranslationTest, BracketedNamesAreOpaque) {
  TestDb db;
  // "victim" stays untouched unless the column name's text ran as SQL, which the final TableExists
  // check would reveal.
  db.Exec(R"(CREATE TABLE "victim" ("x" INTEGER);
             CREATE TABLE "T""x'#+;--y [z" ("c""; DROP TABLE victim; --" TEXT COLLATE NOCASE, "a+b#c" INTEGER);
             INSERT INTO "T""x'#+;--y [z" VALUES ('one', 1), ('two', 2);)");
  const std::string table = R"([T"x'#+;--y [z])";
  const std::string column = R"([c"; DROP TABLE victim; --])";

  Statement select = ParseStatement("SELECT " + column + ", [a+b#c] FROM " + table + " WHERE " + column +
                                    " = 'TWO' OR [a+b#c] = 1 ORDER BY [a+b#c] DESC");
  EXPECT_EQ(select.source, R"(T"x'#+;--y [z)");
  SqlText out = EmitStatement(select, select.source);
  EXPECT_EQ(
      out.sql,
      R"(SELECT "c""; DROP TABLE victim; --", "a+b#c" FROM "T""x'#+;--y [z" WHERE "c""; DROP TABLE victim; --" = ? OR "a+b#c" = ? ORDER BY "a+b#c" DESC)");
  // NOCASE on the column lets 'TWO' match 'two'. The descending order on a+b#c puts two (2) before
  // one (1).
  EXPECT_EQ(db.Run(out), (std::vector<std::string>{"two", "one"}));

  // The UPDATE renames the row with a+b#c = 1 to it's; -- and the DELETE then removes 'two',
  // leaving only that row.
  db.Run(EmitStatement(ParseStatement("UPDATE " + table + " SET " + column + " = 'it''s; --' WHERE [a+b#c] = 1"),
                       select.source));
  db.Run(EmitStatement(ParseStatement("DELETE FROM " + table + " WHERE " + column + " <> 'it''s; --'"), select.source));
  EXPECT_EQ(db.Column(R"(SELECT "c""; DROP TABLE victim; --" FROM "T""x'#+;--y [z")"),
            std::vector<std::string>{"it's; --"});
  EXPECT_TRUE(db.TableExists("victim"));
}

TEST(DialectTranslationTest, DoubleMinusIsNotAComment) {
  // The two minus signs read as subtraction of a negation. The emitted space between them keeps
  // SQLite from seeing a comment start.
  SqlText out = Filter("[ID] = 5 --[ID]");
  EXPECT_EQ(out.sql, R"("ID" = ? - -"ID")");
  EXPECT_EQ(out.sql.find("--"), std::string::npos);
}

TEST(DialectTranslationTest, KeywordsInAnyCase) {
  // Keywords match in any case. AND and OR keep their order and get no added parentheses.
  Statement statement = ParseStatement("sElEcT * fRoM [S] wHeRe nOt a = 1 AnD b = 2 oR c = 3 OrDeR bY d AsC");
  EXPECT_EQ(EmitStatement(statement, "S").sql,
            R"(SELECT * FROM "S" WHERE NOT "a" = ? AND "b" = ? OR "c" = ? ORDER BY "d" ASC)");
  EXPECT_EQ(Filter("x iS nUlL").sql, R"("x" IS NULL)");
}

TEST(DialectTranslationTest, QualifiersInFilters) {
  EXPECT_EQ(Filter("[Structure PLC1].[ID] = 3 AND S.Level = 1").sql,
            R"("Structure PLC1"."ID" = ? AND "S"."Level" = ?)");
  EmitOptions drop;
  drop.drop_qualifiers = true;
  EXPECT_EQ(Filter("[Structure PLC1].[ID] = 3", drop).sql, R"("ID" = ?)");
  // A qualifier matching source without regard to case is renamed to the table; Other is left as
  // it is.
  EmitOptions rename;
  rename.source = "sortdescend";
  rename.table = "Structure PLC1";
  EXPECT_EQ(Filter("SortDescend.ID >= 3 AND Other.ID = 1", rename).sql,
            R"("Structure PLC1"."ID" >= ? AND "Other"."ID" = ?)");
}

TEST(DialectTranslationTest, RecordSourceIsANameOrASelect) {
  // A bare name, with or without brackets, spaces or a trailing ';', and SELECT * all yield a
  // select of every column with no filter.
  for (const char* text : {"[Tag List PLC1]", "  Resource ", "[Resource];", "SELECT * FROM [Tag List PLC1]"}) {
    Statement statement = ParseRecordSource(text);
    EXPECT_EQ(statement.kind, Statement::Kind::kSelect) << text;
    EXPECT_TRUE(statement.all_columns) << text;
    EXPECT_FALSE(statement.where) << text;
  }
  EXPECT_EQ(ParseRecordSource("[Tag List PLC1]").source, "Tag List PLC1");
}

TEST(DialectTranslationTest, ReferencedColumnsListsEveryName) {
  // Names come in order of appearance across SET targets, SET values and WHERE, without their T
  // qualifiers.
  Statement statement = ParseStatement("UPDATE [T] SET [a] = b + 1, T.c = CHR(d) WHERE e = 'x' OR [T].[f] Is Null");
  std::vector<std::string> names;
  for (const ColumnRef* column : ReferencedColumns(statement)) names.push_back(column->name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_TRUE(NamesEqual("Symbol Name", "SYMBOL name"));
  EXPECT_FALSE(NamesEqual("\xC3\xA9", "\xC3\x89"));  // only ASCII letters fold, as in SQLite
}

}  // namespace
}  // namespace tf::dao::sql::testing
