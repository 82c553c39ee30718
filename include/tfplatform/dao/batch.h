// One transaction around many interface operations.
#pragma once

#include <chrono>
#include <memory>

#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/exports.h"

namespace tf::dao {
// Internal to libtfplatform.so: declared before the exported part.
class Connection;
}  // namespace tf::dao

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

class Database;

// A batch holds the outermost operation scope of its database's connection
// from Begin to Commit or Abandon, so the operations run in between nest
// inside it and commit nothing of their own: their writes land together when
// the batch commits, or none of them does. Other connections see nothing of
// the batch before its commit; a process killed inside it leaves the file as
// the last commit left it.
//
// The write lock is taken at Begin, so that no operation of the batch fails
// halfway for a lock. An operation that fails ordinarily (a duplicate key)
// keeps the batch open. A storage failure (disk full, I/O error) rolls the
// whole batch back at once: every later operation on the connection fails
// with it, and so does Commit. Closing the database with a batch open
// abandons the batch. One batch at a time per connection, begun outside
// every operation.
//
// Every call but Abandon raises DaoError on failure (std::bad_alloc when
// memory runs out).
class Batch {
 public:
  Batch() noexcept;
  ~Batch();  // abandons an open batch

  // Opens the batch on `database` and takes its write lock: 3260 when
  // another connection still holds it after `lock_wait`, 3027 on a
  // read-only database, 3000 when a batch or an operation is open on the
  // connection already. Nothing stays open when it raises.
  void Begin(Database& database, std::chrono::milliseconds lock_wait = StandardLockWait());
  // False also once the database was closed under the batch.
  bool IsOpen() const noexcept;
  // Commits the batch; it is over whatever happens. Raises (and keeps
  // nothing) when the commit fails or a storage failure rolled the batch
  // back before. 3000 when no batch is open, and inside an operation (the
  // batch then stays open).
  void Commit();
  // Rolls the batch back; nothing when none is open.
  void Abandon() noexcept;

  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  std::shared_ptr<Connection> connection_;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
