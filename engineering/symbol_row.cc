#include "engineering/symbol_row.h"

#include "store/sql_text.h"

namespace tfs {

std::string SymbolFilter(const std::string& name) { return "[Symbol Name] = '" + QuoteSqlText(name) + "'"; }

bool FindSymbolRow(CTagListRecordSet& rows, const std::string& name) {
  // The members show the row as last read: only when that was the named row
  // is it read again (it may have changed or gone since).
  if (rows.m_SymbolName == name && rows.ReadCurrentRowAgain() && rows.m_SymbolName == name) return true;
  return rows.FindFirst(SymbolFilter(name));
}

}  // namespace tfs
