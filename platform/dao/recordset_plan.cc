/*
 * Turns a record source into a Plan. The source is parsed, its table is looked up in the
 * connection's catalog and every column it references is checked. The fetched columns, the WHERE
 * text and an order key are then worked out, and the SELECT and ORDER BY texts are built from
 * them. The key follows the ORDER BY, or else the primary key, and ends in the rowid unless an
 * earlier prefix already makes it unique. Find filters are checked against the same table under a
 * different error, and BindCondition binds a condition's parameters in order, so several
 * conditions can share one statement.
 */
#include "platform/dao/recordset_plan.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tf::dao::rs {

namespace {

constexpr ErrorNumber kTooFewParameters = static_cast<ErrorNumber>(3061);
constexpr ErrorNumber kUnknownName = static_cast<ErrorNumber>(3070);

// The table column a reference names, or -1. A qualifier must name the
// source or its table.
int ResolveColumn(const TableInfo& table, std::string_view source, const sql::ColumnRef& column) {
  // A qualifier naming something else fails even when the column exists: for example, "Other.Id"
  // against a source "Orders" gives -1.
  if (!column.qualifier.empty() && !SameName(column.qualifier, source) && !SameName(column.qualifier, table.name)) {
    return -1;
  }
  return table.FieldIndex(column.name);
}

std::string NameOf(const sql::ColumnRef& column) {
  return column.qualifier.empty() ? column.name : column.qualifier + "." + column.name;
}

void CheckColumns(const TableInfo& table, std::string_view source, const std::vector<const sql::ColumnRef*>& columns,
                  ErrorNumber error) {
  for (const sql::ColumnRef* column : columns) {
    if (ResolveColumn(table, source, *column) >= 0) continue;
    // The error number picks the wording: kTooFewParameters is used for the source, any other
    // number for find filters.
    if (error == kTooFewParameters) {
      ThrowDaoError(error, "Too few parameters: '" + NameOf(*column) + "' is not a field of '" + table.name + "'.");
    }
    ThrowDaoError(error,
                  "The engine does not recognize '" + NameOf(*column) + "' as a valid field name or expression.");
  }
}

// The order of the set: the ORDER BY terms, or the primary key ascending,
// cut where the key becomes unique, else completed by the rowid.
void PlanKey(Plan& plan, const std::vector<std::pair<int, bool>>& order) {
  const TableInfo& table = *plan.table;
  std::vector<int> uncovered = table.primary_key;
  // A primary key with a nullable column, or no primary key at all, is not treated as unique,
  // because NULLs may repeat.
  bool unique_key = !table.primary_key.empty();
  for (int column : table.primary_key) {
    if (table.nullable[static_cast<std::size_t>(column)]) unique_key = false;
  }
  for (const auto& [column, descending] : order) {
    KeyTerm term;
    term.sql = QuoteIdentifier(table.fields[static_cast<std::size_t>(column)].name);
    term.descending = descending;
    // A term on the table's rowid column is taken as never NULL, whatever the column's declared
    // nullability.
    term.nullable = table.nullable[static_cast<std::size_t>(column)] && column != table.rowid_column;
    auto fetched = std::find(plan.fetch_columns.begin(), plan.fetch_columns.end(), column);
    // The slot is the term's cell in a fetched row. A key column the source does not select is
    // appended, so its slot is the old size: with fetch [2, 0] and key column 5, the slot is 2 and
    // the fetch becomes [2, 0, 5].
    term.slot = static_cast<int>(fetched - plan.fetch_columns.begin());
    if (fetched == plan.fetch_columns.end()) plan.fetch_columns.push_back(column);
    plan.key.push_back(std::move(term));
    std::erase(uncovered, column);
    // Later ORDER BY terms are dropped once the key is unique. With a key (A, B) and ORDER BY A,
    // B, C, the loop stops after B and C is never added.
    if (column == table.rowid_column || (unique_key && uncovered.empty())) return;
  }
  // Otherwise the rowid breaks ties, so no two rows of the set share a key.
  KeyTerm rowid;
  rowid.sql = "rowid";
  rowid.nullable = false;
  plan.key.push_back(std::move(rowid));
}

}  // namespace

int Plan::FieldIndex(std::string_view name) const {
  // "[Name]" is matched as "Name"; a lone "[" or "]" is kept as part of the name.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<const Plan> MakePlan(Connection& connection, std::string_view source) {
  sql::Statement statement = sql::ParseRecordSource(source);
  auto plan = std::make_shared<Plan>();
  plan->table = connection.Table(statement.source);
  const TableInfo& table = *plan->table;
  plan->quoted_table = QuoteIdentifier(table.name);
  // Every column the statement references is checked here first; an unknown one raises the
  // too-few-parameters error before any index is taken.
  CheckColumns(table, statement.source, sql::ReferencedColumns(statement), kTooFewParameters);

  if (statement.all_columns) {
    // SELECT * fetches every table column in the table's own order.
    for (std::size_t i = 0; i < table.fields.size(); ++i) plan->fetch_columns.push_back(static_cast<int>(i));
  } else {
    for (const sql::ColumnRef& column : statement.columns) {
      plan->fetch_columns.push_back(ResolveColumn(table, statement.source, column));
    }
  }
  for (std::size_t i = 0; i < plan->fetch_columns.size(); ++i) {
    FieldInfo field = table.fields[static_cast<std::size_t>(plan->fetch_columns[i])];
    // The copy gets its position within the set, not its position within the table.
    field.ordinal_position = static_cast<int>(i);
    plan->fields.push_back(std::move(field));
  }

  if (statement.where != nullptr) {
    sql::EmitOptions options;
    // Qualifiers are dropped from the WHERE text; the queries built from it select from this one
    // table only.
    options.drop_qualifiers = true;
    sql::SqlText where = sql::EmitFilter(*statement.where, options);
    plan->filtered = true;
    plan->filter.sql = std::move(where.sql);
    plan->filter.params = std::move(where.params);
  }

  std::vector<std::pair<int, bool>> order;
  if (statement.order_by.empty()) {
    // Without ORDER BY the set is ordered by the primary key ascending. An empty key leaves the
    // order empty, so PlanKey yields the rowid alone.
    for (int column : table.primary_key) order.emplace_back(column, false);
  } else {
    for (const sql::OrderTerm& term : statement.order_by) {
      order.emplace_back(ResolveColumn(table, statement.source, term.column), term.descending);
    }
  }
  PlanKey(*plan, order);

  // The rowid comes first, so column 0 of each result row is the rowid and the fetched cells are
  // columns 1 onward, as RowBlock::AppendFrom reads them.
  plan->select = "SELECT rowid";
  for (int column : plan->fetch_columns) {
    plan->select += ", ";
    plan->select += QuoteIdentifier(table.fields[static_cast<std::size_t>(column)].name);
  }
  plan->select += " FROM ";
  plan->select += plan->quoted_table;
  plan->order_forward = OrderBy(plan->key, Way::kForward);
  plan->order_backward = OrderBy(plan->key, Way::kBackward);
  return plan;
}

Condition CompileFind(const Plan& plan, std::string_view filter) {
  sql::ExprPtr expression = sql::ParseFilter(filter);
  std::vector<const sql::ColumnRef*> columns;
  sql::AppendReferencedColumns(*expression, columns);
  // The table's own name is passed as the source, so a qualified column in a find must use the
  // table's name.
  CheckColumns(*plan.table, plan.table->name, columns, kUnknownName);
  sql::EmitOptions options;
  options.drop_qualifiers = true;
  sql::SqlText where = sql::EmitFilter(*expression, options);
  return Condition{std::move(where.sql), std::move(where.params)};
}

void BindCondition(Statement& statement, int& next, const Condition& condition) {
  for (const sql::Value& value : condition.params) {
    switch (value.type) {
      case sql::Value::Type::kNull:
        statement.BindNull(next);
        break;
      case sql::Value::Type::kInteger:
        statement.BindInteger(next, value.integer);
        break;
      case sql::Value::Type::kReal:
      // Dates are bound as doubles taken from `real`.
      case sql::Value::Type::kDate:
        statement.BindDouble(next, value.real);
        break;
      case sql::Value::Type::kText:
        statement.BindText(next, value.text);
        break;
    }
    // `next` moves past each parameter, so it ends one past the last and is ready for the next
    // condition in the same statement.
    ++next;
  }
}

}  // namespace tf::dao::rs
