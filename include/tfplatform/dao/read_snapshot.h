// One state of a database for a series of reads.
#pragma once

#include <memory>

#include "tfplatform/exports.h"

namespace tf::dao {
// Internal to libtfplatform.so: declared before the exported part.
class Connection;
}  // namespace tf::dao

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

class Database;
class SnapshotReader;

// From construction to destruction every read of the database (record sets,
// counts, the catalog) sees it as it stood when the snapshot began, whatever
// other connections commit meanwhile: the snapshot holds one read
// transaction, not an active statement, so no statement stays active
// between calls. It acts as the outermost operation scope while it lives.
//
// For a database opened read-only, outside any operation scope: raises
// DaoError 3000 otherwise (writes inside it would meet a snapshot that
// other writers may have left behind).
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Database& database);
  ~ReadSnapshot();  // ends the read transaction

  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  friend class SnapshotReader;
  std::shared_ptr<Connection> connection_;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
