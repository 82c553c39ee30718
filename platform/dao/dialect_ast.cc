/*
 * Collects pointers to every column reference a parsed statement holds, walking expression trees
 * depth first: a node's own column, then its left subtree, then its right. The pointers point into
 * the statement, so they are valid only while it lives unchanged.
 */
#include "platform/dao/dialect_ast.h"

#include "tfplatform/text/ascii.h"

namespace tf::dao::sql {

bool NamesEqual(std::string_view a, std::string_view b) { return text::EqualsIgnoringAsciiCase(a, b); }

void AppendReferencedColumns(const Expr& expr, std::vector<const ColumnRef*>& out) {
  if (expr.kind == Expr::Kind::kColumn) out.push_back(&expr.column);
  // Recursion is bounded by the parser's limit on the tree's height.
  if (expr.left) AppendReferencedColumns(*expr.left, out);
  if (expr.right) AppendReferencedColumns(*expr.right, out);
}

std::vector<const ColumnRef*> ReferencedColumns(const Statement& statement) {
  std::vector<const ColumnRef*> out;
  for (const ColumnRef& column : statement.columns) out.push_back(&column);
  for (const Assignment& assignment : statement.assignments) {
    // The assigned column comes before the columns its value reads.
    out.push_back(&assignment.column);
    AppendReferencedColumns(*assignment.value, out);
  }
  if (statement.where) AppendReferencedColumns(*statement.where, out);
  for (const OrderTerm& term : statement.order_by) out.push_back(&term.column);
  return out;
}

}  // namespace tf::dao::sql
