// The commit boundary of one interface operation.
#include "tfplatform/dao/operation_scope.h"

#include "platform/dao/connection.h"
#include "platform/dao/invariants.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

OperationScope::OperationScope(Database* database) {
  if (database == nullptr || !database->IsOpen()) return;
  // The scope holds the connection, not the database: an operation may
  // destroy its database (a failed open) before the scope ends.
  connection_ = Connection::Of(*database);
  TF_INVARIANT(connection_->NoStatementActive(), "no statement stays active between calls into the layer");
  connection_->EnterScope();
}

void OperationScope::Commit() {
  if (!connection_) return;
  // The destructor has nothing left to do, even when the commit throws.
  const std::shared_ptr<Connection> connection = std::move(connection_);
  TF_INVARIANT(connection->NoStatementActive(), "no statement stays active between calls into the layer");
  connection->LeaveScope(true);
}

OperationScope::~OperationScope() {
  if (!connection_) return;
  TF_INVARIANT(connection_->NoStatementActive(), "no statement stays active between calls into the layer");
  connection_->LeaveScope(false);
}

}  // namespace tf::dao
