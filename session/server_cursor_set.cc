/*
 * Holds the server's one Resource cursor, opened lazily on the set database and dropped whenever
 * the database changes or CloseAll runs.
 */
#include "session/server_cursor_set.h"

#include "tfplatform/dao/dao_error.h"

namespace tfs {

void ServerCursorSet::SetDatabase(tf::dao::Database* database) noexcept {
  CloseAll();
  database_ = database;
}

CResourceRecordSet& ServerCursorSet::Resources() {
  if (database_ == nullptr) throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "No tag file is open.");
  if (resources_ == nullptr) {
    auto cursor = std::make_unique<CResourceRecordSet>(database_);
    cursor->Open();
    resources_ = std::move(cursor);
  }
  return *resources_;
}

void ServerCursorSet::CloseAll() noexcept {
  if (resources_ == nullptr) return;
  // Moving the pointer out first leaves the set empty even when Close throws, so the next
  // Resources call opens a fresh cursor.
  std::unique_ptr<CResourceRecordSet> closing = std::move(resources_);
  try {
    closing->Close();
  } catch (...) {
    // A cursor that fails to close is discarded all the same.
  }
}

}  // namespace tfs
