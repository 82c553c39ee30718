// Every SQL text and filter the tag-file server writes, with sample values,
// translated and run on a small tag file: each selects (or changes) exactly
// the rows it means, texts compared without regard to case.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/dao/dialect_test_db.h"

namespace tf::dao::sql::testing {
namespace {

// Selects the parser: ParseStatement, ParseRecordSource, or ParseFilter with a SELECT built around
// it.
enum class Form { kStatement, kRecordSource, kFilter };

// One translated text with the table it runs against and the first-column values it must produce.
struct Case {
  std::string name;
  Form form;
  std::string text;
  // Filters: the table searched. Statements: the table a stored query
  // resolves to (empty: the statement's own source).
  std::string table;
  // The first column of the rows selected, or, after an UPDATE or DELETE,
  // of `check` (plain SQLite).
  std::vector<std::string> expected;
  // When false, both the produced and the expected rows are sorted before they are compared.
  bool ordered = false;
  // A plain SQLite query run after an UPDATE or DELETE. Its first column replaces the statement's
  // own rows in the comparison.
  std::string check;
};

using Rows = std::vector<std::string>;

// Builds a Case by position. ordered defaults to false and check to empty, so most cases give only
// the first five values.
Case Make(std::string name, Form form, std::string text, std::string table, Rows expected, bool ordered = false,
          std::string check = "") {
  return Case{std::move(name), form, std::move(text), std::move(table), std::move(expected), ordered, std::move(check)};
}

std::vector<Case> Cases() {
  const std::string plc = "PLC1";
  const std::string odd = "O'Neil|x";  // a name that needs doubling and CHR(124)
  const std::string stamp = "12/24/2005 08:05:00";
  // The sample Structure PLC1 holds IDs 1 to 8, and its tag list holds these five symbols.
  const Rows all_ids = {"1", "2", "3", "4", "5", "6", "7", "8"};
  const Rows tag_names = {"DB1", "Motor", "O'Neil|x", "Pump", "Valve"};
  // Lowercase or uppercase values such as 'db1' or 'SPEED' must still find DB1, or rows 2 and 6,
  // so text is compared without regard to case. sweep_structure leaves IDs 1, 2, 5, 6 and 7, so 3,
  // 4 and 8 are the rows with Updated 0. Padded and unpadded date literals delete the same row,
  // Pump. sort_descend_shift names SortDescend, resolved to Structure PLC1 with its qualifiers
  // dropped, and moves ID 8 to 9.
  std::vector<Case> c = {
      // Adding missing engineering-unit columns to an older file.
      Make("columns_euhi", Form::kStatement, "SELECT [Data Type], [EUHi] FROM [Tag List " + plc + "]", "",
           {"1", "2", "25", "32", "4"}),
      Make("columns_eulo", Form::kStatement, "SELECT [Data Type], [EULo] FROM [Tag List " + plc + "]", "",
           {"1", "2", "25", "32", "4"}),
      Make("lookup_table", Form::kStatement, "SELECT * FROM [Lookup Table]", "", {"1", "2"}),
      // Record sets and their sources.
      Make("tag_list", Form::kStatement, Fill("Select * FROM [Tag List %s]", {plc}), "", tag_names),
      Make("tag_list_upper", Form::kStatement, "SELECT * FROM [Tag List " + plc + "]", "", tag_names),
      Make("tag_list_apostrophe_resource", Form::kStatement, "SELECT * FROM [Tag List O'Neil]", "", {"Sym"}),
      Make("structure", Form::kStatement, Fill("SELECT * FROM [Structure %s]", {plc}), "", all_ids),
      Make("structure_mixed_case", Form::kStatement, Fill("Select * FROM [Structure %s]", {plc}), "", all_ids),
      Make("resource_bare", Form::kStatement, "SELECT * FROM Resource", "", {"O'Neil", "PLC1"}),
      Make("resource_bare_mixed_case", Form::kStatement, "Select * FROM Resource", "", {"O'Neil", "PLC1"}),
      Make("source_resource", Form::kRecordSource, "[Resource]", "", {"O'Neil", "PLC1"}),
      Make("source_block", Form::kRecordSource, "[Block " + plc + "]", "", {"DB10", "DB20", "DB30"}),
      Make("source_connection", Form::kRecordSource, "[Connection " + plc + "]", "", {"PN1", "PN2"}),
      Make("source_bounds", Form::kRecordSource, "[Bounds " + plc + "]", "", {"3", "3", "7"}),
      Make("source_structure", Form::kRecordSource, "[Structure " + plc + "]", "", all_ids),
      Make("source_tag_list", Form::kRecordSource, "SELECT * FROM [Tag List " + plc + "]", "", tag_names),
      Make("connection", Form::kStatement, Fill("Select * FROM [Connection %s]", {plc}), "", {"PN1", "PN2"}),
      // Locating a structure path.
      Make("path_block", Form::kFilter, Fill("[Level] = 1 AND [Symbol Name] = '%s'", {QuoteText("db1")}),
           "Structure PLC1", {"1"}),
      Make("path_block_odd_name", Form::kFilter, Fill("[Level] = 1 AND [Symbol Name] = '%s'", {QuoteText(odd)}),
           "Structure PLC1", {"8"}),
      Make("path_next_block", Form::kFilter, "[Level] = 1", "Structure PLC1", {"1", "5", "8"}),
      Make("path_back_to_id", Form::kFilter, Fill("[ID] = %i", {"3"}), "Structure PLC1", {"3"}),
      Make("path_member", Form::kFilter, Fill("[Level] = %i AND [Symbol Name] = '%s'", {"2", QuoteText("SPEED")}),
           "Structure PLC1", {"2", "6"}),
      Make("path_subtree_end", Form::kFilter, Fill("[Level] <= %i", {"1"}), "Structure PLC1", {"1", "5", "8"}),
      // The lookup table generator and the update cycle.
      Make("lookup_block_row", Form::kFilter, "[Symbol Name]='" + QuoteText(odd) + "'" + " AND [Level] = 1",
           "Structure PLC1", {"8"}),
      Make("lookup_bounds", Form::kStatement, Fill("SELECT * FROM [Bounds %s] WHERE ID=%i", {plc, "3"}), "",
           {"3", "3"}),
      Make("clear_structure", Form::kStatement, "UPDATE [Structure " + plc + "] SET Updated=0;", "", {"0"}, false,
           R"(SELECT count(*) FROM "Structure PLC1" WHERE "Updated" <> 0)"),
      Make("clear_tag_list", Form::kStatement, "UPDATE [Tag List " + plc + "] SET Updated=0;", "", {"0"}, false,
           R"(SELECT count(*) FROM "Tag List PLC1" WHERE "Updated" <> 0)"),
      Make("sweep_structure", Form::kStatement, "DELETE FROM [Structure " + plc + "] WHERE Updated=0;", "",
           {"1", "2", "5", "6", "7"}, true, R"(SELECT "ID" FROM "Structure PLC1" ORDER BY "ID")"),
      Make("sweep_tag_list", Form::kStatement, "DELETE FROM [Tag List " + plc + "] WHERE Updated=0;", "",
           {"DB1", "Motor", "Valve"}, false, R"(SELECT "Symbol Name" FROM "Tag List PLC1")"),
      // Browsing and item attributes.
      Make("resource_by_id", Form::kStatement,
           Fill("Select * FROM [Resource] WHERE [Resource ID] = '%s'", {QuoteText("o'neil")}), "", {"O'Neil"}),
      Make("resource_by_id_bare", Form::kStatement,
           Fill("Select * FROM Resource WHERE [Resource ID] = '%s'", {QuoteText("plc1")}), "", {"PLC1"}),
      Make("symbol_by_name", Form::kStatement,
           Fill("Select * FROM [Tag List %s] WHERE [Symbol Name] = '%s'", {plc, QuoteText("MOTOR")}), "", {"Motor"}),
      Make("symbol_by_odd_name", Form::kStatement,
           Fill("Select * FROM [Tag List %s] WHERE [Symbol Name] = '%s'", {plc, QuoteText("o'neil|X")}), "",
           {"O'Neil|x"}),
      Make("structure_ascending", Form::kStatement, Fill("SELECT * FROM [Structure %s] ORDER BY ID ASC", {plc}), "",
           all_ids, true),
      Make("browse_block", Form::kFilter, Fill("Level = 1 and [Symbol Name]= '%s'", {QuoteText("DB1")}),
           "Structure PLC1", {"1"}),
      Make("browse_member", Form::kFilter, Fill("Level = %d and [Symbol Name] = '%s'", {"2", QuoteText("Sub")}),
           "Structure PLC1", {"3"}),
      Make("browse_bounds", Form::kStatement, Fill("Select * FROM [Bounds %s] WHERE [ID] = %d", {plc, "7"}), "", {"7"}),
      Make("position_block_symbol", Form::kStatement,
           Fill("Select * FROM [Tag List %s] WHERE (([Symbol Name] = '%s') AND ([Data Type] = 32 Or [Data Type] = 25))",
                {plc, QuoteText("db1")}),
           "", {"DB1"}),
      Make("position_plain_symbol", Form::kStatement,
           Fill("Select * FROM [Tag List %s] WHERE (([Symbol Name] = '%s') AND ([Data Type] = 32 Or [Data Type] = 25))",
                {plc, QuoteText("Motor")}),
           "", Rows{}),
      Make("position_block", Form::kFilter,
           Fill("Level = 1 and [Symbol Name]= '%s' AND ([Data Type] = 32 OR [Data Type] = 64)", {QuoteText(odd)}),
           "Structure PLC1", {"8"}),
      Make("position_member", Form::kFilter,
           Fill("Level = %d and [Symbol Name] = '%s' AND ([Data Type] = 32 OR [Data Type] = 64)",
                {"2", QuoteText("o'neil|x")}),
           "Structure PLC1", {"7"}),
      Make("position_elementary_member", Form::kFilter,
           Fill("Level = %d and [Symbol Name] = '%s' AND ([Data Type] = 32 OR [Data Type] = 64)",
                {"2", QuoteText("Speed")}),
           "Structure PLC1", Rows{}),
      // Engineering objects: rows found by their key.
      Make("resource_row", Form::kFilter, Fill("[Resource ID] = '%s'", {QuoteText("O'Neil")}), "Resource", {"O'Neil"}),
      Make("symbol_row", Form::kFilter, Fill("[Symbol Name] = '%s'", {QuoteText("pump")}), "Tag List PLC1", {"Pump"}),
      Make("block_row", Form::kFilter, Fill("[Block Type] = '%s'", {QuoteText("db10")}), "Block PLC1", {"DB10"}),
      Make("connection_row", Form::kFilter, Fill("[Connection] = '%s'", {QuoteText("pn2")}), "Connection PLC1",
           {"PN2"}),
      Make("default_connection", Form::kFilter, "[Default Connection] = 'True'", "Connection PLC1", {"PN1"}),
      Make("relicts_padded_date", Form::kStatement,
           "DELETE FROM [Tag List " + plc + "] WHERE [Source] = 1 AND [Time Stamp] <> #" + stamp + "#", "",
           {"DB1", "Motor", "O'Neil|x", "Valve"}, false, R"(SELECT "Symbol Name" FROM "Tag List PLC1")"),
      Make("relicts_unpadded_date", Form::kStatement,
           "DELETE FROM [Tag List " + plc + "] WHERE [Source] = 1 AND [Time Stamp] <> #12/24/2005 8:5:0#", "",
           {"DB1", "Motor", "O'Neil|x", "Valve"}, false, R"(SELECT "Symbol Name" FROM "Tag List PLC1")"),
      // Writing block members.
      Make("sort_descend_query", Form::kStatement, Fill("SELECT * FROM [Structure %s] ORDER BY ID DESC;", {plc}), "",
           {"8", "7", "6", "5", "4", "3", "2", "1"}, true),
      Make("sort_descend_shift", Form::kStatement,
           Fill("UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=%i));", {"8"}),
           "Structure PLC1", {"1", "2", "3", "4", "5", "6", "7", "9"}, true,
           R"(SELECT "ID" FROM "Structure PLC1" ORDER BY "ID")"),
      Make("member_bounds", Form::kStatement, Fill("Select * FROM [Bounds %s] WHERE [ID] = %i", {plc, "3"}), "",
           {"3", "3"}),
      Make("member_dimension", Form::kFilter, Fill("[Dimension] = %i", {"1"}), "Bounds PLC1", {"3"}),
      // The tree cursor and its mutations.
      Make("default_connection_row", Form::kStatement,
           Fill("Select * FROM [Connection %s] WHERE [Default Connection] = 'True'", {plc}), "", {"PN1"}),
      Make("delete_symbol_two_blanks", Form::kStatement,
           Fill("Select * FROM [Tag List %s]  WHERE [Symbol Name] = '%s'", {plc, QuoteText(odd)}), "", {"O'Neil|x"}),
      Make("delete_block_two_blanks", Form::kStatement,
           Fill("Select * FROM [Block %s]  WHERE [Symbol Name] = '%s'", {plc, QuoteText(odd)}), "", {"DB30"}),
      Make("subtree_end", Form::kFilter, Fill("Level <= %d", {"2"}), "Structure PLC1",
           {"1", "2", "3", "5", "6", "7", "8"}),
      Make("member_by_name", Form::kStatement,
           Fill("Select * FROM [Structure %s] WHERE [Symbol Name] = '%s'", {plc, QuoteText("SPEED")}), "", {"2", "6"}),
  };
  return c;
}

class SystemTextTest : public ::testing::TestWithParam<Case> {};

// A filter is emitted as a WHERE clause with its parameters and appended to SELECT * FROM the
// quoted table. A statement is emitted against c.table when that is set, with qualifiers dropped;
// otherwise it runs against its own source.
TEST_P(SystemTextTest, TranslatesAndSelectsTheRightRows) {
  const Case& c = GetParam();
  TestDb db;
  Rows rows;
  if (c.form == Form::kFilter) {
    ExprPtr filter = ParseFilter(c.text);
    SqlText where = EmitFilter(*filter);
    SqlText query;
    query.sql = "SELECT * FROM ";
    // The table name is quoted because names such as "Tag List PLC1" contain spaces.
    AppendQuotedName(query.sql, c.table);
    query.sql += " WHERE " + where.sql;
    query.params = where.params;
    rows = db.Run(query);
  } else {
    Statement statement = c.form == Form::kStatement ? ParseStatement(c.text) : ParseRecordSource(c.text);
    EmitOptions options;
    options.drop_qualifiers = !c.table.empty();
    rows = db.Run(EmitStatement(statement, c.table.empty() ? statement.source : c.table, options));
    if (!c.check.empty()) rows = db.Column(c.check);
  }
  // Sorting keeps duplicates, so source_bounds must still return "3" twice and "7" once, in any
  // order.
  Rows expected = c.expected;
  if (!c.ordered) {
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
  }
  EXPECT_EQ(rows, expected) << c.text;
}

// Each case's name becomes its test name. The names must therefore be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllTexts, SystemTextTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace tf::dao::sql::testing
