// Database::Execute: UPDATE and DELETE in the engine's dialect, directly on
// a table or over a query, stored or given with the statement.
//
// An UPDATE over a query with ORDER BY changes the rows in the
// query's order (see execute_ordered_update.cc). Without dbFailOnError a
// row that cannot be changed is skipped (UPDATE OR IGNORE), as the engine
// skipped it; with it, the statement changes nothing when any row fails.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/database_state.h"
#include "platform/dao/dialect.h"
#include "platform/dao/execute_ordered_update.h"
#include "platform/dao/schema_ops.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

namespace {

void CheckColumns(const sql::Statement& statement, const TableInfo& table) {
  for (const sql::ColumnRef* column : sql::ReferencedColumns(statement)) {
    if (table.FieldIndex(column->name) < 0) {
      // The engine took an unknown name for a parameter that was not given.
      ThrowDaoError(ErrorNumber::kTooFewParameters,
                    "Too few parameters. Expected 1: '" + column->name + "' is no field of '" + table.name + "'.");
    }
  }
}

sql::ExprPtr And(sql::ExprPtr left, sql::ExprPtr right) {
  if (!left) return right;
  if (!right) return left;
  auto both = std::make_unique<sql::Expr>();
  both->kind = sql::Expr::Kind::kBinary;
  both->binary_op = sql::BinaryOp::kAnd;
  both->height = std::max(left->height, right->height) + 1;
  both->left = std::move(left);
  both->right = std::move(right);
  return both;
}

// Whether an UPDATE's result can depend on the order of its rows: it
// assigns a column of a unique index.
bool AssignsUniqueColumn(const sql::Statement& statement, const TableInfo& table) {
  for (const sql::Assignment& assignment : statement.assignments) {
    for (const IndexInfo& index : table.indexes) {
      if (!index.primary && !index.unique) continue;
      for (const IndexField& field : index.fields) {
        if (SameName(field.name, assignment.column.name)) return true;
      }
    }
  }
  return false;
}

// The query a statement runs over when it is given with it, not stored.
struct GivenQuery {
  std::string_view name;
  std::string_view sql;
};

void ExecuteStatement(Database::State& state, std::string_view text, const GivenQuery* given, int options) {
  Connection& connection = state.Open();
  bool fail_on_error = (options & dbFailOnError) != 0;
  sql::Statement statement = sql::ParseStatement(text);
  if (statement.kind == sql::Statement::Kind::kSelect) {
    ThrowDaoError(ErrorNumber::kGeneric, "Cannot execute a select query.");
  }

  // The source: a table, or a query over one table (the one given, else a
  // stored one) whose WHERE narrows the rows and whose ORDER BY orders the
  // change.
  const bool over_given = given != nullptr && SameName(statement.source, given->name);
  TableInfoPtr table = over_given ? nullptr : connection.FindTable(statement.source);
  std::vector<sql::OrderTerm> order;
  if (!table) {
    std::optional<std::string> query_text;
    if (over_given) {
      query_text = std::string(given->sql);
    } else {
      query_text = StoredQuerySql(connection, statement.source);
      if (!query_text) connection.Table(statement.source);  // raises 3078
    }
    sql::Statement query = sql::ParseStatement(*query_text);
    if (query.kind != sql::Statement::Kind::kSelect) {
      ThrowDaoError(ErrorNumber::kQuerySyntax, "A query a statement runs over must be a SELECT statement.");
    }
    table = connection.Table(query.source);
    CheckColumns(query, *table);
    statement.where = And(std::move(query.where), std::move(statement.where));
    order = std::move(query.order_by);
  }
  CheckColumns(statement, *table);

  sql::EmitOptions emit;
  emit.drop_qualifiers = true;
  AtomicWrite write(connection);
  std::int64_t changed = 0;
  if (statement.kind == sql::Statement::Kind::kUpdate && !order.empty() && AssignsUniqueColumn(statement, *table)) {
    changed = CarryOrderedUpdate(connection, *table, statement, order, fail_on_error);
  } else {
    sql::SqlText out = sql::EmitStatement(statement, table->name, emit);
    if (!fail_on_error && statement.kind == sql::Statement::Kind::kUpdate) out.sql.replace(0, 6, "UPDATE OR IGNORE");
    changed = RunTranslated(connection, out);
  }
  write.Commit();
  state.records_affected = static_cast<long>(changed);
}

}  // namespace

void Database::Execute(std::string_view text, int options) { ExecuteStatement(*state_, text, nullptr, options); }

void Database::ExecuteOverQuery(std::string_view text, std::string_view query_name, std::string_view query_sql,
                                int options) {
  const GivenQuery given{query_name, query_sql};
  ExecuteStatement(*state_, text, &given, options);
}

}  // namespace tf::dao
