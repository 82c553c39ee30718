#include "engineering/block_rows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "store/sql_text.h"
#include "tfplatform/dao/dao_error.h"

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

LONG NextStructureId(CStructureRecordSet& rows, LONG empty_table_id) {
  const long count = rows.GetRecordCount();
  if (count == 0) return empty_table_id;
  rows.MoveLast();
  const std::int64_t next = std::max<std::int64_t>(std::int64_t{count} + 1, std::int64_t{rows.m_ID} + 1);
  rows.MoveNext();
  if (next > std::numeric_limits<LONG>::max()) {
    throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "The Structure table has no ID left above its last row.");
  }
  return static_cast<LONG>(next);
}

}  // namespace tfs
