#include "dao/dialect_ast.h"

namespace tf::dao::sql {

bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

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
    out.push_back(&assignment.column);
    AppendReferencedColumns(*assignment.value, out);
  }
  if (statement.where) AppendReferencedColumns(*statement.where, out);
  for (const OrderTerm& term : statement.order_by) out.push_back(&term.column);
  return out;
}

}  // namespace tf::dao::sql
