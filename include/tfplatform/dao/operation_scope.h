// The commit boundary of one interface operation.
#pragma once

#include <memory>

namespace tf::dao {

class Connection;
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

  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  std::shared_ptr<Connection> connection_;
};

}  // namespace tf::dao
