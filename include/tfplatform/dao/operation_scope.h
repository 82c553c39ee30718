// The commit boundary of one interface operation.
#pragma once

namespace tf::dao {

class Database;

// An interface operation opens a scope on its database for its whole run.
// The first write inside starts a transaction (BEGIN IMMEDIATE); the
// outermost scope commits it when it ends, on success and on failure alike,
// so rows written before an ordinary failure stay. A storage failure (disk
// full, I/O error) rolls the operation back. Scopes nest; a null database
// makes a scope that does nothing.
class OperationScope {
 public:
  explicit OperationScope(Database* database);
  ~OperationScope();

  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  Database* database_;
};

}  // namespace tf::dao
