// The commit boundary of one interface operation.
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

// An interface operation opens a scope on its database for its whole run.
// The first write inside starts a transaction (BEGIN IMMEDIATE); the
// outermost scope commits it when it ends, on success and on failure alike,
// so rows written before an ordinary failure stay. A storage failure (disk
// full, I/O error) rolls the operation back. Scopes nest; a null or closed
// database makes a scope that does nothing. Closing or destroying the
// database inside a scope commits first; the scope then ends harmlessly.
class OperationScope {
 public:
  explicit OperationScope(Database* database);
  ~OperationScope();

  // Ends the scope now. When it is the outermost one, commits the
  // operation's writes and raises what a destructor can only drop: a commit
  // that fails (disk full, I/O error, no memory), or the storage failure
  // that rolled the operation back earlier. An operation that answers
  // success calls it last, so that it never answers success for writes that
  // are gone. Inside an outer scope it only leaves this one.
  void Commit();

  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  std::shared_ptr<Connection> connection_;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
