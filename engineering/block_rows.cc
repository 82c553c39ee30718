#include "engineering/block_rows.h"

#include <optional>

#include "store/sql_text.h"

namespace tfs {

std::string BlockRowFilter(const std::string& block_type) {
  return "[Block Type] = '" + QuoteSqlText(block_type) + "'";
}

bool FindTopLevelRow(CStructureRecordSet& rows, const std::string& block_type, const std::string& tag_name) {
  // The filter matches without regard to case; the block's row is the one
  // that matches byte for byte.
  const std::string filter = "[Level] = 1 AND " + BlockRowFilter(block_type);
  std::optional<LONG> first;
  for (bool found = rows.FindFirst(filter); found; found = rows.FindNext(filter)) {
    if (rows.m_BlockType != block_type) continue;
    if (rows.m_SymbolName == tag_name) return true;
    if (!first) first = rows.m_ID;
  }
  return first && rows.FindFirst("[ID] = " + std::to_string(*first));
}

}  // namespace tfs
