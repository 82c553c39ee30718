/*
 * Builds the in-memory SQLite fixture that the dialect tests query and supplies helpers that run
 * SQL against it. The constructor creates the schema, writes the stamp into the row text and loads
 * the rows. Exec, Column and Run report SQLite errors as gtest failures instead of returning them,
 * so a test keeps running after a bad statement and sees an empty or partial result. Column and
 * Run return the first column of each result row as text. QuoteText and Fill assemble dialect text
 * from pieces, for tests that compare against the translator or feed it.
 */
#include "tests/platform/dao/dialect_test_db.h"

#include <gtest/gtest.h>

namespace tf::dao::sql::testing {
namespace {

// Every text column is COLLATE NOCASE, so equality against stored text ignores ASCII letter case.
// The whole schema runs as one multi-statement text through Exec. The table name "Tag List O'Neil"
// carries a quote, which exercises the quoting of names.
constexpr const char* kSchema = R"sql(
CREATE TABLE "Resource" (
  "Resource ID" TEXT COLLATE NOCASE PRIMARY KEY, "Vext Path" TEXT COLLATE NOCASE,
  "DCOM Address" TEXT COLLATE NOCASE, "Time Stamp" REAL, "Instance Name" TEXT COLLATE NOCASE,
  "Moniker" TEXT COLLATE NOCASE, "Version" TEXT COLLATE NOCASE, "Default Resource" TEXT COLLATE NOCASE,
  "Dirty Flag" TEXT COLLATE NOCASE);
CREATE TABLE "Lookup Table" (
  "Index" INTEGER PRIMARY KEY AUTOINCREMENT, "ElementName" TEXT COLLATE NOCASE,
  "AbsoluteAddress" TEXT COLLATE NOCASE, "Server" TEXT COLLATE NOCASE);
CREATE TABLE "Tag List PLC1" (
  "Symbol Name" TEXT COLLATE NOCASE PRIMARY KEY, "Data Type" INTEGER, "Block Type" TEXT COLLATE NOCASE,
  "Address" TEXT COLLATE NOCASE, "Source" INTEGER, "Time Stamp" REAL, "Connection" TEXT COLLATE NOCASE,
  "Access" INTEGER, "Visible" INTEGER, "EUHi" REAL, "EULo" REAL, "Updated" INTEGER);
CREATE TABLE "Tag List O'Neil" (
  "Symbol Name" TEXT COLLATE NOCASE PRIMARY KEY, "Data Type" INTEGER, "Block Type" TEXT COLLATE NOCASE,
  "Address" TEXT COLLATE NOCASE, "Source" INTEGER, "Time Stamp" REAL, "Connection" TEXT COLLATE NOCASE,
  "Access" INTEGER, "Visible" INTEGER, "EUHi" REAL, "EULo" REAL, "Updated" INTEGER);
CREATE TABLE "Structure PLC1" (
  "ID" INTEGER PRIMARY KEY, "Level" INTEGER, "Symbol Name" TEXT COLLATE NOCASE, "Data Type" INTEGER,
  "Block Type" TEXT COLLATE NOCASE, "Size" INTEGER, "Offset" INTEGER, "Array Dims" INTEGER,
  "Address" TEXT COLLATE NOCASE, "Connection" TEXT COLLATE NOCASE, "Access" INTEGER, "Visible" INTEGER,
  "EUHi" REAL, "EULo" REAL, "Updated" INTEGER);
CREATE TABLE "Bounds PLC1" (
  "ID" INTEGER, "Dimension" INTEGER, "Low Bound" INTEGER, "High Bound" INTEGER,
  PRIMARY KEY ("ID", "Dimension"));
CREATE TABLE "Block PLC1" (
  "Block Type" TEXT COLLATE NOCASE PRIMARY KEY, "Symbol Name" TEXT COLLATE NOCASE, "Time Stamp" REAL);
CREATE TABLE "Connection PLC1" (
  "Connection" TEXT COLLATE NOCASE PRIMARY KEY, "Default Connection" TEXT COLLATE NOCASE);
)sql";

// Stamps: :t is kStamp, the others one second or one day before it.
constexpr const char* kRows = R"sql(
INSERT INTO "Resource" VALUES
  ('PLC1', '/plc/prog1', 'host1', :t, 'inst1', 'host1!inst1', 'Tessaro Net 1.0', 'True', 'False'),
  ('O''Neil', '<Symbolic>', 'host2', :t, 'inst2', 'host2!inst2', 'Tessaro Net 1.0', 'False', 'False');
INSERT INTO "Lookup Table" ("ElementName", "AbsoluteAddress", "Server") VALUES
  ('PLC1\Motor', 'PLC1.M1', '@TessaroNET'), ('PLC1\Pump', 'PLC1.M2', '@TessaroNET');
INSERT INTO "Tag List PLC1" VALUES
  ('Motor',    1, NULL,   'M1',   1, :t,             'PN1', 3, 2, 100.0, 0.0, 1),
  ('Pump',     2, NULL,   'M2',   1, :t - 1.0/86400, 'PN1', 3, 2, 100.0, 0.0, 0),
  ('O''Neil|x', 4, NULL,  'M3',   2, :t - 1.0/86400, 'PN2', 1, 1, 10.0, -10.0, 0),
  ('DB1',     25, 'DB10', 'DB10', 1, :t,             'PN1', 3, 2, 0.0, 0.0, 1),
  ('Valve',   32, 'UDT',  'M4',   3, :t - 1.0,       'PN2', 2, 2, 0.0, 0.0, 1);
INSERT INTO "Tag List O'Neil" ("Symbol Name", "Data Type", "Source", "Updated") VALUES ('Sym', 1, 3, 1);
INSERT INTO "Structure PLC1" VALUES
  (1, 1, 'DB1',      64, 'DB10', 0,  0,  0, '---', NULL,  3, 2, 0, 0, 1),
  (2, 2, 'Speed',     4, NULL,   32, 0,  0, NULL,  'PN1', 3, 2, 0, 0, 1),
  (3, 2, 'Sub',      32, 'UDT',  0,  32, 2, NULL,  NULL,  3, 2, 0, 0, 0),
  (4, 3, 'Inner',     1, NULL,   1,  0,  0, NULL,  NULL,  3, 2, 0, 0, 0),
  (5, 1, 'DB2',      64, 'DB20', 0,  0,  0, '---', NULL,  3, 2, 0, 0, 1),
  (6, 2, 'Speed',     4, NULL,   32, 0,  0, NULL,  NULL,  3, 2, 0, 0, 1),
  (7, 2, 'O''Neil|x', 32, 'UDT', 0,  32, 1, NULL,  NULL,  3, 2, 0, 0, 1),
  (8, 1, 'O''Neil|x', 64, 'DB30', 0, 0,  0, '---', NULL,  3, 2, 0, 0, 0);
INSERT INTO "Bounds PLC1" VALUES (3, 0, 0, 9), (3, 1, 1, 5), (7, 0, 0, 1);
INSERT INTO "Block PLC1" VALUES ('DB10', 'DB1', :t), ('DB20', 'DB2', :t), ('DB30', 'O''Neil|x', :t);
INSERT INTO "Connection PLC1" VALUES ('PN1', 'True'), ('PN2', 'False');
)sql";

// Reads column 0 of the current row. SQLite gives a null pointer for a NULL value, which becomes
// the text "NULL", so a stored text "NULL" and a real NULL look the same in results. Numbers come
// back in SQLite's text form, for example integer 3 as "3".
std::string ColumnText(sqlite3_stmt* statement) {
  const unsigned char* text = sqlite3_column_text(statement, 0);
  return text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
}

}  // namespace

// Doubles every single quote first, then replaces each '|' with a closing quote, + CHR(124) + and
// a reopening quote, so the result belongs inside '...'. For example, O'Neil|x becomes O''Neil' +
// CHR(124) + 'x. If the steps ran the other way round, the quotes added around CHR(124) would be
// doubled as well.
std::string QuoteText(std::string_view text) {
  std::string doubled;
  for (const char c : text) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  std::string out;
  for (const char c : doubled) {
    if (c == '|') {
      out += "' + CHR(124) + '";
    } else {
      out += c;
    }
  }
  return out;
}

// Walks the format once. A '%' followed by s, i or d takes the next argument verbatim, with no
// quoting or conversion. Any other '%', including one at the very end, is copied as it is. For
// example, Fill("a = %i AND b = '%s'", {"1", "x"}) gives a = 1 AND b = 'x'.
std::string Fill(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'i' || format[i + 1] == 'd')) {
      // args.at throws std::out_of_range when the format holds more placeholders than there are
      // arguments.
      out += args.at(next++);
      // Skips the letter after '%' so it is not copied into the output.
      ++i;
    } else {
      out += format[i];
    }
  }
  // Surplus arguments that no placeholder used fail the test here, with the format in the message.
  EXPECT_EQ(next, args.size()) << format;
  return out;
}

// Each TestDb opens its own ":memory:" database, so every test starts from the same rows and its
// changes do not reach other tests. When the open fails, neither the schema nor the rows are
// loaded.
TestDb::TestDb() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open an in-memory database";
    return;
  }
  Exec(kSchema);
  // The rows name the stamp as a parameter so that it is stored bit for bit.
  std::string rows = kRows;
  // Replaces each ":t" with kStamp printed with %.17g. That is enough digits for the double to
  // read back as the same value, so stored stamps equal kStamp bit for bit. Each pass removes one
  // ":t", so the loop ends. SQLite then evaluates expressions such as ":t - 1.0/86400" itself.
  for (std::size_t at; (at = rows.find(":t")) != std::string::npos;) {
    char value[64];
    std::snprintf(value, sizeof value, "%.17g", kStamp);
    rows.replace(at, 2, value);
  }
  Exec(rows);
}

// Run finalizes every statement it prepares, so no open statement keeps sqlite3_close from closing
// the handle.
TestDb::~TestDb() { sqlite3_close(db_); }

// sqlite3_exec runs the statements of the text in order and stops at the first error; statements
// before the failing one stay applied. SQLite allocates the message, and sqlite3_free also accepts
// the null it stays at on success.
void TestDb::Exec(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << "SQLite: " << (error ? error : "?") << "\n" << sql;
  }
  sqlite3_free(error);
}

// The SQL must be a single statement with no ? placeholders, since no values are bound and the
// parameter count is checked.
std::vector<std::string> TestDb::Column(const std::string& sql) { return Run(SqlText{sql, {}}); }

bool TestDb::TableExists(const std::string& name) {
  // The name is bound as a parameter, so a name containing quotes needs no escaping. The
  // comparison with sqlite_schema.name uses the default binary collation, so it is case-sensitive.
  SqlText text{"SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?", {Value::Text(name)}};
  return Run(text) == std::vector<std::string>{"1"};
}

std::vector<std::string> TestDb::Run(const SqlText& text) {
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  // Prepares only the first statement of the text. tail is left pointing just past that statement,
  // which is how a second statement gets caught below.
  if (sqlite3_prepare_v2(db_, text.sql.data(), static_cast<int>(text.sql.size()), &statement, &tail) != SQLITE_OK) {
    ADD_FAILURE() << "SQLite refuses: " << sqlite3_errmsg(db_) << "\n" << text.sql;
    return rows;
  }
  EXPECT_EQ(tail, text.sql.data() + text.sql.size()) << "more than one statement: " << text.sql;
  // SQLite numbers parameters from 1, so params are bound to the ? placeholders in the order they
  // appear.
  int index = 1;
  for (const Value& value : text.params) {
    switch (value.type) {
      case Value::Type::kNull:
        sqlite3_bind_null(statement, index);
        break;
      case Value::Type::kInteger:
        sqlite3_bind_int64(statement, index, value.integer);
        break;
      case Value::Type::kReal:
      // Dates are bound as REAL, the same storage class as the fixture's stamps, so a date literal
      // can compare equal to a stored stamp.
      case Value::Type::kDate:
        sqlite3_bind_double(statement, index, value.real);
        break;
      case Value::Type::kText:
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The explicit length keeps embedded NUL
        // characters, such as those from CHR(0).
        sqlite3_bind_text(statement, index, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
        break;
    }
    ++index;
  }
  // Fails the test when a placeholder got no value or values were left over.
  EXPECT_EQ(index - 1, sqlite3_bind_parameter_count(statement)) << text.sql;
  int step;
  // UPDATE and DELETE produce no rows, so for them the result stays empty.
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    if (sqlite3_column_count(statement) > 0) rows.push_back(ColumnText(statement));
  }
  // Any other end code, for example a constraint failure, fails the test; rows collected before
  // the failure are still returned.
  if (step != SQLITE_DONE) ADD_FAILURE() << "SQLite: " << sqlite3_errmsg(db_) << "\n" << text.sql;
  sqlite3_finalize(statement);
  return rows;
}

}  // namespace tf::dao::sql::testing
