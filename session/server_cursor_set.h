// The server cursor set: record cursors of the kind a resource object holds,
// kept by the server object itself and opened on first use.
#pragma once

#include <memory>

#include "store/resource_record_set.h"
#include "tfplatform/dao/database.h"

namespace tfs {

class ServerCursorSet {
 public:
  ServerCursorSet() = default;
  ServerCursorSet(const ServerCursorSet&) = delete;
  ServerCursorSet& operator=(const ServerCursorSet&) = delete;

  // The database the cursors are opened on from now on (null: none). The
  // cursors open on the previous database are closed and discarded first.
  void SetDatabase(tf::dao::Database* database) noexcept;
  tf::dao::Database* Database() const noexcept { return database_; }

  // The cursor on the whole Resource table, opened on first use. Raises as
  // the engine does; DaoError when no database is set.
  CResourceRecordSet& Resources();

  // Closes and discards every cursor; the database stays set.
  void CloseAll() noexcept;

 private:
  tf::dao::Database* database_ = nullptr;
  std::unique_ptr<CResourceRecordSet> resources_;
};

}  // namespace tfs
