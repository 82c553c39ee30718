// The ordered UPDATE over a stored query.
//
// SQLite has no ordered UPDATE and checks keys row by row in an order of its
// own. The system's shift ("add one to every ID from a value upward" over a
// descending order) is carried out in statements that keep keys unique at
// every step:
//  - when the query orders by an integer key descending, the key becomes
//    itself plus n >= 0 and every key is positive, the rows go through
//    negative keys: first SET key = -(key + n) (with the row's other
//    assignments), then SET key = -key. Each row then takes a key that a row
//    before it in the query's order has left, or that no matched row holds,
//    exactly as the row-by-row change would (a duplicate fails both).
//  - The relations whose primary field is that key follow. When each of them
//    cascades updates and its foreign table holds no key <= 0 either, the
//    layer moves the foreign rows itself with the same two statements and
//    sets the relation's per-row triggers aside for the while (dropped and
//    made again inside the same transaction, so no other connection ever
//    sees them missing): a cascade per row costs about as much as the shift
//    itself. Otherwise the triggers carry the cascade row by row.
//  - Anything else goes row by row in the query's order.
// Without dbFailOnError a row that cannot be changed is skipped, so that way
// goes row by row too.
#include "platform/dao/execute_ordered_update.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "platform/dao/schema_ops.h"

namespace tf::dao {

void BindParams(Statement& statement, const std::vector<sql::Value>& params, int first) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    int index = first + static_cast<int>(i);
    const sql::Value& value = params[i];
    switch (value.type) {
      case sql::Value::Type::kNull:
        statement.BindNull(index);
        break;
      case sql::Value::Type::kInteger:
        statement.BindInteger(index, value.integer);
        break;
      case sql::Value::Type::kReal:
      case sql::Value::Type::kDate:
        statement.BindDouble(index, value.real);
        break;
      case sql::Value::Type::kText:
        statement.BindText(index, value.text);
        break;
    }
  }
}

std::int64_t RunTranslated(Connection& connection, const sql::SqlText& text) {
  Statement statement = connection.Prepare(text.sql);
  BindParams(statement, text.params);
  statement.Run();
  return sqlite3_changes64(connection.Handle());
}

namespace {

bool IsUniqueColumn(const TableInfo& table, const std::string& name) {
  for (const IndexInfo& index : table.indexes) {
    if (!index.primary && !index.unique) continue;
    for (const IndexField& field : index.fields) {
      if (SameName(field.name, name)) return true;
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
    if (!IsUniqueColumn(table, name)) continue;
    if (found >= 0) return -1;
    FieldType type = table.fields[table.FieldIndex(name)].type;
    if (type != FieldType::kLong && type != FieldType::kInteger && type != FieldType::kByte) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

bool IsNonNegativeInteger(const sql::Expr& e) {
  return e.kind == sql::Expr::Kind::kLiteral && e.value.type == sql::Value::Type::kInteger && e.value.integer >= 0;
}

bool IsColumn(const sql::Expr& e, const std::string& name) {
  return e.kind == sql::Expr::Kind::kColumn && SameName(e.column.name, name);
}

// For "column + n" (or "n + column", or the column alone) with n a literal
// integer >= 0, answers n; else -1.
std::int64_t AddendOf(const sql::Expr& expr, const std::string& name) {
  if (IsColumn(expr, name)) return 0;
  if (expr.kind != sql::Expr::Kind::kBinary || expr.binary_op != sql::BinaryOp::kAdd) return -1;
  if (IsColumn(*expr.left, name) && IsNonNegativeInteger(*expr.right)) return expr.right->value.integer;
  if (IsNonNegativeInteger(*expr.left) && IsColumn(*expr.right, name)) return expr.left->value.integer;
  return -1;
}

bool HasKeyAtOrBelowZero(Connection& connection, const std::string& table, const std::string& column) {
  std::string quoted = QuoteIdentifier(column);
  Statement st = connection.Prepare("SELECT 1 FROM " + QuoteIdentifier(table) + " WHERE " + quoted + " <= 0 LIMIT 1");
  return st.Step();
}

class OrderedUpdate {
 public:
  OrderedUpdate(Connection& connection, const TableInfo& table, sql::Statement& statement,
                const std::vector<sql::OrderTerm>& order, bool fail_on_error)
      : connection_(connection), table_(table), statement_(statement), order_(order), fail_on_error_(fail_on_error) {}

  std::int64_t Carry() {
    int key = NegatableAssignment(statement_, table_);
    if (fail_on_error_ && key >= 0 && ThroughNegativeKeysIsSafe(key)) return ThroughNegativeKeys(key);
    return RowByRow();
  }

 private:
  sql::EmitOptions Options() const {
    sql::EmitOptions options;
    options.drop_qualifiers = true;
    return options;
  }

  bool ThroughNegativeKeysIsSafe(int key) {
    const sql::Assignment& assignment = statement_.assignments[key];
    if (!SameName(order_.front().column.name, assignment.column.name) || !order_.front().descending) return false;
    if (AddendOf(*assignment.value, assignment.column.name) < 0) return false;
    std::string column = QuoteIdentifier(assignment.column.name);
    Statement st = connection_.Prepare("SELECT 1 FROM " + QuoteIdentifier(table_.name) + " WHERE " + column +
                                       " <= 0 OR " + column + " IS NULL LIMIT 1");
    return !st.Step();
  }

  // The enforced relations whose primary field is the key, when the layer
  // can move their foreign rows itself; false when one of them forbids it.
  bool Followers(const std::string& key, std::vector<RelationInfo>* out) {
    for (RelationInfo& relation : RelationsOf(connection_, table_.name)) {
      if ((relation.attributes & dbRelationDontEnforce) != 0) continue;
      bool primary_side = SameName(relation.table, table_.name) && SameName(relation.field, key);
      bool foreign_side = SameName(relation.foreign_table, table_.name) && SameName(relation.foreign_field, key);
      if (foreign_side) return false;
      if (!primary_side) continue;
      if ((relation.attributes & dbRelationUpdateCascade) == 0) return false;
      if (HasKeyAtOrBelowZero(connection_, relation.foreign_table, relation.foreign_field)) return false;
      out->push_back(std::move(relation));
    }
    return true;
  }

  std::int64_t ThroughNegativeKeys(int key) {
    sql::Assignment& assignment = statement_.assignments[key];
    const std::string column = assignment.column.name;
    const std::int64_t addend = AddendOf(*assignment.value, column);
    std::vector<RelationInfo> followers;
    bool layer_cascades = Followers(column, &followers);

    // Set the followers' per-row triggers aside, remembering their text.
    std::vector<std::string> set_aside;
    if (layer_cascades) {
      for (const RelationInfo& relation : followers) {
        for (const char* kind : {"key", "upd"}) {
          std::string name = RelationObjectName(relation.name, kind);
          Statement st = connection_.Prepare("SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?1");
          st.BindText(1, name);
          if (!st.Step()) continue;
          set_aside.push_back(st.ColumnText(0));
          st.Reset();
          connection_.Exec("DROP TRIGGER " + QuoteIdentifier(name));
        }
      }
      // The foreign rows of the rows about to move go first, while the
      // statement's WHERE still finds their primary rows.
      for (const RelationInfo& relation : followers) {
        std::string field = QuoteIdentifier(relation.foreign_field);
        sql::SqlText move;
        move.sql = "UPDATE " + QuoteIdentifier(relation.foreign_table) + " SET " + field + " = -(" + field + " + " +
                   std::to_string(addend) + ") WHERE " + field + " IN (SELECT " + QuoteIdentifier(column) + " FROM " +
                   QuoteIdentifier(table_.name);
        if (statement_.where) {
          move.sql += " WHERE ";
          sql::EmitExpression(*statement_.where, Options(), move);
        }
        move.sql += ")";
        RunTranslated(connection_, move);
      }
    }

    auto negated = std::make_unique<sql::Expr>();
    negated->kind = sql::Expr::Kind::kUnary;
    negated->unary_op = sql::UnaryOp::kNegate;
    negated->height = assignment.value->height + 1;
    negated->left = std::move(assignment.value);
    assignment.value = std::move(negated);
    std::int64_t changed = RunTranslated(connection_, sql::EmitStatement(statement_, table_.name, Options()));
    std::string quoted = QuoteIdentifier(column);
    RunTranslated(connection_, {"UPDATE " + QuoteIdentifier(table_.name) + " SET " + quoted + " = -" + quoted +
                                    " WHERE " + quoted + " < 0",
                                {}});

    if (layer_cascades) {
      for (const RelationInfo& relation : followers) {
        std::string field = QuoteIdentifier(relation.foreign_field);
        RunTranslated(connection_, {"UPDATE " + QuoteIdentifier(relation.foreign_table) + " SET " + field + " = -" +
                                        field + " WHERE " + field + " < 0",
                                    {}});
      }
      for (const std::string& sql : set_aside) connection_.Exec(sql);
      if (!set_aside.empty()) connection_.NoteChange();
    }
    return changed;
  }

  std::int64_t RowByRow() {
    std::vector<std::int64_t> rows;
    {
      sql::SqlText select;
      select.sql = "SELECT rowid FROM " + QuoteIdentifier(table_.name);
      if (statement_.where) {
        select.sql += " WHERE ";
        sql::EmitExpression(*statement_.where, Options(), select);
      }
      bool first_term = true;
      for (const sql::OrderTerm& term : order_) {
        select.sql += first_term ? " ORDER BY " : ", ";
        first_term = false;
        select.sql += QuoteIdentifier(term.column.name) + (term.descending ? " DESC" : " ASC");
      }
      Statement st = connection_.Prepare(select.sql);
      BindParams(st, select.params);
      while (st.Step()) rows.push_back(st.ColumnInteger(0));
    }
    // Each row's own UPDATE, its WHERE replaced by the row's identity.
    sql::ExprPtr where = std::move(statement_.where);
    sql::SqlText one = sql::EmitStatement(statement_, table_.name, Options());
    statement_.where = std::move(where);
    if (!fail_on_error_) one.sql.replace(0, 6, "UPDATE OR IGNORE");
    one.sql += " WHERE rowid = ?" + std::to_string(one.params.size() + 1);
    std::int64_t changed = 0;
    for (std::int64_t row : rows) {
      Statement st = connection_.Prepare(one.sql);
      BindParams(st, one.params);
      st.BindInteger(static_cast<int>(one.params.size()) + 1, row);
      try {
        st.Run();
      } catch (const DaoError&) {
        if (fail_on_error_) throw;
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
  bool fail_on_error_;
};

}  // namespace

std::int64_t CarryOrderedUpdate(Connection& connection, const TableInfo& table, sql::Statement& statement,
                                const std::vector<sql::OrderTerm>& order, bool fail_on_error) {
  return OrderedUpdate(connection, table, statement, order, fail_on_error).Carry();
}

}  // namespace tf::dao
