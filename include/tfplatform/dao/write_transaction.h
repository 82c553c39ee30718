// An all-or-nothing write that holds the database's write lock from its start.
#pragma once

#include <chrono>
#include <memory>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

class Database;
class SnapshotReader;

// Takes the write lock before anything is read, so that no other writer can
// change what the work reads before its writes land; the work is kept only
// when Commit() is called, and leaving without it puts the database back as
// it was when the write began. Inside an operation it joins the operation's
// transaction (a savepoint); outside one it commits on its own.
//
// Every call raises DaoError on failure: 3260 when another connection still
// holds the write lock after `lockWait`, 3027 on a read-only database.
class WriteTransaction {
 public:
  WriteTransaction(Database& database, std::chrono::milliseconds lock_wait);
  ~WriteTransaction();

  // False once a storage failure (disk full, I/O error) has rolled the
  // transaction back: nothing more can be written in it.
  bool IsIntact() const;
  void Commit();

  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

 private:
  friend class SnapshotReader;
  // Whether this write is open on `database`'s connection and intact.
  bool HoldsLockOf(const Database& database) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
