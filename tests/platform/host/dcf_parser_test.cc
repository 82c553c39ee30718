/*
 * Checks ParseDcf and DcfDocument::Find. ParseDcf reads text made of bracketed table names, each
 * followed by rows of comma-separated quoted cells, into a DcfDocument. The cases cover comments,
 * blank lines, mixed line endings, padding around cells and names, and escapes inside cells. Each
 * malformed form must fail with its line counted from 1 and a message, and must leave no table in
 * the document.
 */
#include "platform/host/dcf_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tf::host {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(ParseDcf, ReadsTablesRowsAndCells) {
  // Mixed CRLF and LF endings, padding around cells and inside brackets, a comma and colon kept
  // inside quotes, and a last table with no rows and no closing newline.
  const char* text =
      "\xEF\xBB\xBF# comment\r\n"
      "\r\n"
      "  [IVAR2]  \r\n"
      "\"Vext:\", \"@OPC.Vext\"\r\n"
      "   # indented comment\n"
      "\t\"DB1, W\"\t,\t\"@S7 Server: line 2\"   \n"
      "\"\",\"@Catch all\"\n"
      "[ Other Table ]\n"
      "\"a\", \"b\", \"c\"\n"
      "[EMPTY]";
  DcfDocument document;
  DcfError error;
  ASSERT_TRUE(ParseDcf(text, document, &error)) << error.line << ": " << error.message;
  ASSERT_EQ(document.tables.size(), 3u);
  EXPECT_EQ(document.tables[0].name, "IVAR2");
  EXPECT_EQ(document.tables[0].columns, 2u);
  EXPECT_EQ(document.tables[0].rows,
            (Rows{{"Vext:", "@OPC.Vext"}, {"DB1, W", "@S7 Server: line 2"}, {"", "@Catch all"}}));
  EXPECT_EQ(document.tables[1].name, "Other Table");
  EXPECT_EQ(document.tables[1].rows, (Rows{{"a", "b", "c"}}));
  EXPECT_EQ(document.tables[2].name, "EMPTY");
  // A table's column count comes from its rows, so a table without rows has 0.
  EXPECT_EQ(document.tables[2].columns, 0u);
  EXPECT_TRUE(document.tables[2].rows.empty());

  // Find matches the whole name without regard to case; a prefix finds nothing.
  EXPECT_EQ(document.Find("ivar2"), &document.tables[0]);
  EXPECT_EQ(document.Find("other table"), &document.tables[1]);
  EXPECT_EQ(document.Find("IVAR"), nullptr);
}

struct CellCase {
  const char* written;
  std::string text;
};

TEST(ParseDcf, CellsTakeEveryCharacterWithEscapes) {
  const CellCase cases[] = {
      {R"("a \\ b")", "a \\ b"},
      {R"("say \"hi\"")", "say \"hi\""},
      {R"("tab\there")", "tab\there"},
      {R"("\n\r")", "\n\r"},
      {R"("\x41\xc3\xBC")", "A\xC3\xBC"},
      {"\"raw\ttab\"", "raw\ttab"},
      {R"(" # not a comment, = [x] ")", " # not a comment, = [x] "},
      {"\"Gr\xC3\xBC\xC3\x9F"
       "e\"",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {R"("")", ""},
  };
  for (const CellCase& c : cases) {
    DcfDocument document;
    DcfError error;
    // Each written cell becomes the first of two cells in a one-row table.
    const std::string text = std::string("[T]\n") + c.written + ", \"x\"\n";
    ASSERT_TRUE(ParseDcf(text, document, &error)) << c.written << ": " << error.message;
    EXPECT_EQ(document.tables[0].rows[0][0], c.text) << c.written;
  }
}

struct MalformedCase {
  const char* name;
  std::string text;
  std::size_t line;
};

TEST(ParseDcf, AMalformedFileFailsWithItsLine) {
  const MalformedCase cases[] = {
      {"row before any table", "# c\n\"a\", \"b\"\n", 2},
      {"unquoted cell", "[T]\nVext:, \"b\"\n", 2},
      {"missing comma", "[T]\n\"a\" \"b\"\n", 2},
      {"trailing comma", "[T]\n\"a\",\n", 2},
      {"text after the last cell", "[T]\n\"a\", \"b\" # note\n", 2},
      {"unterminated cell", "[T]\n\"a, \"b\n", 2},
      {"backslash at the end", "[T]\n\"a\\", 2},
      {"unknown escape", "[T]\n\"a\\q\"\n", 2},
      {"short hex escape", "[T]\n\"\\x4\"\n", 2},
      {"zero byte escape", "[T]\n\"\\x00\"\n", 2},
      {"control character", "[T]\n\"a\x01\"\n", 2},
      {"carriage return inside a line", "[T]\n\"a\rb\"\n", 2},
      {"zero byte", std::string("[T]\n\n\"a\0\"\n", 10), 3},
      {"rows of different widths", "[T]\n\"a\", \"b\"\n\"c\"\n", 3},
      {"unclosed table name", "[T\n", 1},
      {"empty table name", "[  ]\n", 1},
      {"quote in a table name", "[a\"b]\n", 1},
      {"text after a table name", "[T] x\n", 1},
      {"the same table twice", "[IVAR2]\n[ivar2]\n", 2},
  };
  for (const MalformedCase& c : cases) {
    DcfDocument document;
    // The stale table checks that a failed parse empties the document instead of keeping earlier
    // or partial tables. The zero-byte case uses the length constructor so the embedded zero is
    // kept.
    document.tables.push_back(DcfTable{"stale", 0, {}});
    DcfError error;
    EXPECT_FALSE(ParseDcf(c.text, document, &error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name << ": " << error.message;
    EXPECT_FALSE(error.message.empty()) << c.name;
    EXPECT_TRUE(document.tables.empty()) << c.name;
  }
}

TEST(ParseDcf, AnEmptyFileHoldsNoTable) {
  DcfDocument document;
  // The error argument can be left out, and the same document is parsed into twice.
  ASSERT_TRUE(ParseDcf("", document));
  EXPECT_TRUE(document.tables.empty());
  ASSERT_TRUE(ParseDcf("\n# only comments\n\n", document));
  EXPECT_TRUE(document.tables.empty());
}

}  // namespace
}  // namespace tf::host
