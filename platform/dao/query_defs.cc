// Stored queries: a name for a SELECT text in the engine's dialect.
#include <optional>
#include <string>

#include "platform/dao/connection.h"
#include "platform/dao/database_state.h"
#include "platform/dao/dialect.h"
#include "platform/dao/internal_schema.h"
#include "platform/dao/schema_ops.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

namespace {

[[noreturn]] void ThrowItemNotFound(std::string_view name) {
  ThrowDaoError(ErrorNumber::kItemNotFound, "Item not found in this collection ('" + std::string(name) + "').");
}

}  // namespace

// Returns nullopt both when the queries table has not been made yet and when no row has this name,
// so a database without stored queries reads as having none. Only the first matching row is read.
std::optional<std::string> StoredQuerySql(Connection& connection, std::string_view name) {
  if (!HasInternalTable(connection, kQueriesTable)) return std::nullopt;
  Statement st = connection.Prepare("SELECT sql FROM __tf_queries WHERE name = ?1");
  st.BindText(1, name);
  if (!st.Step()) return std::nullopt;
  return st.ColumnText(0);
}

bool QueryDefExists(Connection& connection, std::string_view name) {
  return StoredQuerySql(connection, name).has_value();
}

void Database::CreateQueryDef(std::string_view name, std::string_view sql) {
  Connection& connection = state_->Open();
  CheckObjectName(name, "query");
  // Stored queries and tables share one set of names: a name held by either is refused with
  // kObjectExists before the SQL text is parsed.
  if (QueryDefExists(connection, name) || connection.FindTable(name)) {
    ThrowDaoError(ErrorNumber::kObjectExists, "Object '" + std::string(name) + "' already exists.");
  }
  sql::Statement parsed = sql::ParseStatement(sql);
  // Only a SELECT is stored; the text itself is stored as given, not the parsed form.
  if (parsed.kind != sql::Statement::Kind::kSelect) {
    ThrowDaoError(ErrorNumber::kQuerySyntax, "A stored query must be a SELECT statement.");
  }
  AtomicWrite write(connection);
  Statement st = connection.Prepare("INSERT INTO __tf_queries(name, sql) VALUES(?1, ?2)");
  st.BindText(1, name);
  st.BindText(2, sql);
  // Commit is reached only after Run returns. NoteChange follows the commit so that readers see
  // the new query.
  st.Run();
  write.Commit();
  connection.NoteChange();
}

std::string Database::QueryDefSql(std::string_view name) {
  std::optional<std::string> sql = StoredQuerySql(state_->Open(), name);
  if (!sql) ThrowItemNotFound(name);
  return *sql;
}

void Database::DeleteQueryDef(std::string_view name) {
  Connection& connection = state_->Open();
  // The existence check makes an unknown name throw kItemNotFound instead of silently deleting
  // nothing.
  if (!QueryDefExists(connection, name)) ThrowItemNotFound(name);
  AtomicWrite write(connection);
  Statement st = connection.Prepare("DELETE FROM __tf_queries WHERE name = ?1");
  st.BindText(1, name);
  st.Run();
  write.Commit();
  connection.NoteChange();
}

}  // namespace tf::dao
