// What a record set's source means for SQLite: its table, its fields, the
// columns fetched, its filter and its order key; and the find filters
// compiled against the same table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/dialect.h"
#include "platform/dao/recordset_keyset.h"

namespace tf::dao::rs {

// An SQLite condition with its parameters, from the dialect.
struct Condition {
  std::string sql;  // empty: no condition
  std::vector<sql::Value> params;
};

struct Plan {
  TableInfoPtr table;
  std::string quoted_table;
  // The set's fields in order; ordinalPosition is the position in the set.
  std::vector<FieldInfo> fields;
  // Per fetched cell, the table's column: the set's fields first, then the
  // order-key columns the source does not select.
  std::vector<int> fetch_columns;
  std::vector<KeyTerm> key;
  // The source's WHERE; `filtered` when it has one.
  bool filtered = false;
  Condition filter;
  // "SELECT rowid, <fetched columns> FROM <table>"
  std::string select;
  std::string order_forward;
  std::string order_backward;

  int FetchWidth() const { return static_cast<int>(fetch_columns.size()); }
  // The set's field by name without regard to case, "[name]" taken without
  // its brackets; -1 when there is none.
  int FieldIndex(std::string_view name) const;
};

// Parses the source (SQL text or a table name), resolves it against the
// connection's catalog and plans the queries. Raises 3078 for a missing
// table, 3061 for a column the table lacks, the dialect's syntax errors.
std::shared_ptr<const Plan> MakePlan(Connection& connection, std::string_view source);

// A find filter over the plan's table. Raises 3077 for a filter the dialect
// does not understand, 3070 for a column the table lacks.
Condition CompileFind(const Plan& plan, std::string_view filter);

// Binds the condition's parameters from `next` on; `next` ends past them.
void BindCondition(Statement& statement, int& next, const Condition& condition);

}  // namespace tf::dao::rs
