#include "store/next_structure_id.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "tfplatform/dao/dao_error.h"

namespace tfs {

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
