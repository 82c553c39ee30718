// The default mark of the Resource and Connection tables: one row "True",
// every other "False".
#pragma once

#include <string>

#include "engineering/caught_status.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/write_transaction.h"

namespace tfs {

// Marks the first row that `filter` matches "True" in the column `mark` and
// every other row "False", all rows together or none: a failure halfway
// would leave two defaults or none. False, with nothing changed, when no row
// matches once the write holds the lock. Raises as the engine does; the
// write ends before the caller's operation commits.
template <class RecordSet>
bool MarkTheOnlyDefault(tf::dao::Database& database, RecordSet& rows, std::string RecordSet::RowType::*mark,
                        const std::string& filter) {
  tf::dao::WriteTransaction write(database, tf::dao::StandardLockWait());
  try {
    if (rows.GetRecordCount() > 0) {
      for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        rows.Edit();
        rows.*mark = "False";
        rows.Update();
      }
    }
    if (!rows.FindFirst(filter)) return false;
    rows.Edit();
    rows.*mark = "True";
    rows.Update();
  } catch (...) {
    AbandonEdit(rows);
    throw;
  }
  write.Commit();
  return true;
}

}  // namespace tfs
