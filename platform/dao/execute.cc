// Database::Execute: UPDATE and DELETE in the engine's dialect, directly on
// a table or over a stored query.
//
// An UPDATE over a stored query with ORDER BY changes the rows in the
// query's order, each row's keys checked as it changes: "add one to every ID
// from a value upward" over a descending order never meets a duplicate.
// SQLite checks keys row by row in an order of its own, so the layer carries
// such an update out in a way that keeps keys unique at every step:
//  - when the query orders by an integer key descending, the key becomes
//    itself plus n >= 0 and every key is positive (the system's shift): two
//    statements through negative keys (first SET key = -(new value), then
//    SET key = -key), each row's other assignments made in the first; the
//    relations' cascades follow both;
//  - otherwise row by row in the query's order.
// Without dbFailOnError a row that cannot be changed is skipped (UPDATE OR
// IGNORE), as the engine skipped it; with it, the statement changes nothing
// when any row fails.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "dao/connection.h"
#include "dao/database_state.h"
#include "dao/dialect.h"
#include "dao/schema_ops.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

namespace {

void Bind(Statement& st, const std::vector<sql::Value>& params, int first = 1) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    int index = first + static_cast<int>(i);
    const sql::Value& value = params[i];
    switch (value.type) {
      case sql::Value::Type::kNull:
        st.BindNull(index);
        break;
      case sql::Value::Type::kInteger:
        st.BindInteger(index, value.integer);
        break;
      case sql::Value::Type::kReal:
      case sql::Value::Type::kDate:
        st.BindDouble(index, value.real);
        break;
      case sql::Value::Type::kText:
        st.BindText(index, value.text);
        break;
    }
  }
}

// Runs translated text; answers the rows it changed itself (cascades not
// counted).
std::int64_t Run(Connection& connection, const sql::SqlText& text) {
  Statement st = connection.Prepare(text.sql);
  Bind(st, text.params);
  st.Run();
  return sqlite3_changes64(connection.Handle());
}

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

// The one assignment of an integer key column that the negative-key way
// can carry, or -1.
int NegatableAssignment(const sql::Statement& statement, const TableInfo& table) {
  int found = -1;
  for (std::size_t i = 0; i < statement.assignments.size(); ++i) {
    const std::string& name = statement.assignments[i].column.name;
    bool unique = false;
    for (const IndexInfo& index : table.indexes) {
      if (!index.primary && !index.unique) continue;
      for (const IndexField& field : index.fields) unique = unique || SameName(field.name, name);
    }
    if (!unique) continue;
    if (found >= 0) return -1;
    FieldType type = table.fields[table.FieldIndex(name)].type;
    if (type != FieldType::kLong && type != FieldType::kInteger && type != FieldType::kByte) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

// "column + n" (or "n + column") with n a literal integer >= 0, for the
// column `name`: a new key that is positive whenever the old one is.
bool IsColumnPlusNonNegative(const sql::Expr& expr, const std::string& name) {
  if (expr.kind == sql::Expr::Kind::kColumn) return SameName(expr.column.name, name);
  if (expr.kind != sql::Expr::Kind::kBinary || expr.binary_op != sql::BinaryOp::kAdd) return false;
  auto literal = [](const sql::Expr& e) {
    return e.kind == sql::Expr::Kind::kLiteral && e.value.type == sql::Value::Type::kInteger && e.value.integer >= 0;
  };
  auto column = [&](const sql::Expr& e) { return e.kind == sql::Expr::Kind::kColumn && SameName(e.column.name, name); };
  return (column(*expr.left) && literal(*expr.right)) || (literal(*expr.left) && column(*expr.right));
}

class OrderedUpdate {
 public:
  OrderedUpdate(Connection& connection, const TableInfo& table, sql::Statement& statement,
                const std::vector<sql::OrderTerm>& order, bool failOnError)
      : connection_(connection), table_(table), statement_(statement), order_(order), failOnError_(failOnError) {}

  std::int64_t Carry() {
    int key = NegatableAssignment(statement_, table_);
    if (failOnError_ && key >= 0 && ThroughNegativeKeysIsSafe(key)) return ThroughNegativeKeys(key);
    return RowByRow();
  }

 private:
  sql::EmitOptions Options() const {
    sql::EmitOptions options;
    options.drop_qualifiers = true;
    return options;
  }

  std::string Where(std::vector<sql::Value>* params) const {
    if (!statement_.where) return {};
    sql::SqlText text = sql::EmitFilter(*statement_.where, Options());
    *params = std::move(text.params);
    return " WHERE " + text.sql;
  }

  // The two statements give what the row-by-row change in the query's order
  // gives (the same rows, the same keys, a duplicate exactly where that
  // would meet one) when the query orders by the key descending, the new
  // key is the old one plus n >= 0, and every key is positive: each row then
  // moves onto a key that a row processed before it has left, or that no
  // matched row holds.
  bool ThroughNegativeKeysIsSafe(int key) {
    const sql::Assignment& assignment = statement_.assignments[key];
    if (!SameName(order_.front().column.name, assignment.column.name) || !order_.front().descending) return false;
    if (!IsColumnPlusNonNegative(*assignment.value, assignment.column.name)) return false;
    std::string column = QuoteIdentifier(assignment.column.name);
    Statement st = connection_.Prepare("SELECT 1 FROM " + QuoteIdentifier(table_.name) + " WHERE " + column +
                                       " <= 0 OR " + column + " IS NULL LIMIT 1");
    return !st.Step();
  }

  std::int64_t ThroughNegativeKeys(int key) {
    sql::Assignment& assignment = statement_.assignments[key];
    auto negated = std::make_unique<sql::Expr>();
    negated->kind = sql::Expr::Kind::kUnary;
    negated->unary_op = sql::UnaryOp::kNegate;
    negated->height = assignment.value->height + 1;
    negated->left = std::move(assignment.value);
    assignment.value = std::move(negated);
    sql::SqlText first = sql::EmitStatement(statement_, table_.name, Options());
    std::int64_t changed = Run(connection_, first);
    std::string column = QuoteIdentifier(assignment.column.name);
    sql::SqlText second;
    second.sql =
        "UPDATE " + QuoteIdentifier(table_.name) + " SET " + column + " = -" + column + " WHERE " + column + " < 0";
    Run(connection_, second);
    return changed;
  }

  std::int64_t RowByRow() {
    std::vector<std::int64_t> rows;
    {
      std::vector<sql::Value> params;
      std::string sql = "SELECT rowid FROM " + QuoteIdentifier(table_.name) + Where(&params);
      std::string orderBy;
      for (const sql::OrderTerm& term : order_) {
        orderBy += orderBy.empty() ? " ORDER BY " : ", ";
        orderBy += QuoteIdentifier(term.column.name) + (term.descending ? " DESC" : " ASC");
      }
      Statement st = connection_.Prepare(sql + orderBy);
      Bind(st, params);
      while (st.Step()) rows.push_back(st.ColumnInteger(0));
    }
    // Each row's own UPDATE, its WHERE replaced by the row's identity.
    sql::ExprPtr where = std::move(statement_.where);
    sql::SqlText one = sql::EmitStatement(statement_, table_.name, Options());
    statement_.where = std::move(where);
    if (!failOnError_) one.sql.replace(0, 6, "UPDATE OR IGNORE");
    one.sql += " WHERE rowid = ?" + std::to_string(one.params.size() + 1);
    std::int64_t changed = 0;
    for (std::int64_t row : rows) {
      Statement st = connection_.Prepare(one.sql);
      Bind(st, one.params);
      st.BindInteger(static_cast<int>(one.params.size()) + 1, row);
      try {
        st.Run();
      } catch (const DaoError&) {
        if (failOnError_) throw;
        continue;
      }
      changed += sqlite3_changes64(connection_.Handle());
    }
    return changed;
  }

  Connection& connection_;
  const TableInfo& table_;
  sql::Statement& statement_;
  const std::vector<sql::OrderTerm>& order_;
  bool failOnError_;
};

}  // namespace

void Database::Execute(std::string_view text, int options) {
  Connection& connection = state_->Open();
  bool failOnError = (options & dbFailOnError) != 0;
  sql::Statement statement = sql::ParseStatement(text);
  if (statement.kind == sql::Statement::Kind::kSelect) {
    ThrowDaoError(ErrorNumber::kGeneric, "Cannot execute a select query.");
  }

  // The source: a table, or a stored query over one table whose WHERE
  // narrows the rows and whose ORDER BY orders the change.
  TableInfoPtr table = connection.FindTable(statement.source);
  std::vector<sql::OrderTerm> order;
  if (!table) {
    std::optional<std::string> stored = StoredQuerySql(connection, statement.source);
    if (!stored) connection.Table(statement.source);  // raises 3078
    sql::Statement query = sql::ParseStatement(*stored);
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
    changed = OrderedUpdate(connection, *table, statement, order, failOnError).Carry();
  } else {
    sql::SqlText out = sql::EmitStatement(statement, table->name, emit);
    if (!failOnError && statement.kind == sql::Statement::Kind::kUpdate) out.sql.replace(0, 6, "UPDATE OR IGNORE");
    changed = Run(connection, out);
  }
  write.Commit();
  state_->recordsAffected = static_cast<long>(changed);
}

}  // namespace tf::dao
