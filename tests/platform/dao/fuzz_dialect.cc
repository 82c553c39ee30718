// Arbitrary text through the dialect translator. What parses must come out
// as exactly one SQLite statement that SQLite accepts over a table holding
// every name it references, with one bound value per parameter; what does not
// parse must raise the syntax error of its kind and nothing else.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dialect.h"

namespace {

using namespace tf::dao;
using namespace tf::dao::sql;

[[noreturn]] void Die(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    if (sqlite3_open(":memory:", &handle) != SQLITE_OK) Die("cannot open", "");
    return handle;
  }();
  return db;
}

bool Exec(const std::string& sql) {
  return sqlite3_exec(Database(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Creates `table` with one column per distinct name; false when SQLite refuses
// the table itself (a reserved "sqlite_" name, say).
bool CreateTable(std::string_view table, const std::vector<const ColumnRef*>& columns) {
  std::vector<std::string_view> names;
  for (const ColumnRef* column : columns) {
    bool seen = false;
    for (std::string_view name : names) seen = seen || NamesEqual(name, column->name);
    if (!seen) names.push_back(column->name);
  }
  if (names.empty()) names.push_back("unused");
  std::string sql = "CREATE TABLE ";
  AppendQuotedName(sql, table);
  sql += " (";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) sql += ", ";
    AppendQuotedName(sql, names[i]);
  }
  sql += ")";
  return Exec(sql);
}

void DropTable(std::string_view table) {
  std::string sql = "DROP TABLE ";
  AppendQuotedName(sql, table);
  if (!Exec(sql)) Die("cannot drop", sql);
}

// Prepares the text; when `must_succeed`, SQLite must accept it.
void Prepare(const SqlText& text, bool must_succeed) {
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(Database(), text.sql.data(), static_cast<int>(text.sql.size()), &statement, &tail);
  if (rc == SQLITE_OK) {
    if (tail != text.sql.data() + text.sql.size()) Die("more than one statement", text.sql);
    if (statement == nullptr) Die("no statement", text.sql);
    if (sqlite3_bind_parameter_count(statement) != static_cast<int>(text.params.size())) {
      Die("parameter count differs", text.sql);
    }
  } else if (must_succeed) {
    Die(sqlite3_errmsg(Database()), text.sql);
  }
  sqlite3_finalize(statement);
}

void CheckStatement(const Statement& statement) {
  const std::vector<const ColumnRef*> columns = ReferencedColumns(statement);
  if (!CreateTable(statement.source, columns)) return;
  EmitOptions drop;
  drop.drop_qualifiers = true;
  Prepare(EmitStatement(statement, statement.source, drop), true);
  // Qualifiers all name the source, so keeping them is as valid.
  Prepare(EmitStatement(statement, statement.source), true);
  DropTable(statement.source);
}

void CheckFilter(const Expr& filter) {
  std::vector<const ColumnRef*> columns;
  AppendReferencedColumns(filter, columns);
  if (!CreateTable("t", columns)) Die("cannot create", "t");
  EmitOptions drop;
  drop.drop_qualifiers = true;
  for (const bool keep : {false, true}) {
    SqlText where = keep ? EmitFilter(filter) : EmitFilter(filter, drop);
    where.sql.insert(0, "SELECT * FROM \"t\" WHERE ");
    // Kept qualifiers name tables that do not exist: only a clean refusal.
    Prepare(where, !keep);
  }
  DropTable("t");
}

template <typename Parse, typename Check>
void Try(Parse parse, Check check, ErrorNumber expected) {
  try {
    check(parse());
  } catch (const DaoError& error) {
    if (error.Number() != expected) Die("wrong error number", error.what());
    if (std::string_view(error.what()).find(" at position ") == std::string_view::npos)
      Die("no position", error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Try([&] { return ParseStatement(text); }, [](const Statement& s) { CheckStatement(s); }, ErrorNumber::kQuerySyntax);
  Try([&] { return ParseRecordSource(text); }, [](const Statement& s) { CheckStatement(s); },
      ErrorNumber::kQuerySyntax);
  Try([&] { return ParseFilter(text); }, [](const ExprPtr& f) { CheckFilter(*f); }, ErrorNumber::kExpressionSyntax);
  return 0;
}
