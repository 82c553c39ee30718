/*
 * Keeps a shared pointer to the database's Connection for as long as a batch is open on it. Begin
 * starts the batch there, Commit ends it, and Abandon or the destructor drops it if it is still
 * open. Commit and Abandon move the pointer out before calling the connection, so the Batch reads
 * as closed whatever that call does. IsOpen asks the connection too, so a batch the connection has
 * already ended reads as closed.
 */
#include "tfplatform/dao/batch.h"

#include "platform/dao/connection.h"
#include "platform/dao/invariants.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

Batch::Batch() noexcept = default;

Batch::~Batch() { Abandon(); }

void Batch::Begin(Database& database, std::chrono::milliseconds lock_wait) {
  if (IsOpen()) ThrowDaoError(ErrorNumber::kGeneric, "A batch is open already.");
  std::shared_ptr<Connection> connection = Connection::Of(database);
  if (!connection) ThrowDaoError(ErrorNumber::kGeneric, "Object invalid or no longer set: the database is closed.");
  TF_INVARIANT(connection->NoStatementActive(), "no statement stays active between calls into the layer");
  connection->BeginBatch(lock_wait);
  connection_ = std::move(connection);
}

bool Batch::IsOpen() const noexcept { return connection_ && connection_->BatchOpen(); }

void Batch::Commit() {
  if (!IsOpen()) {
    connection_.reset();
    ThrowDaoError(ErrorNumber::kGeneric, "No batch is open.");
  }
  // The operations inside must have ended: their scopes would outlive it.
  if (connection_->ScopeDepth() != 1)
    ThrowDaoError(ErrorNumber::kGeneric, "A batch is committed only between operations.");
  // Over even when the commit raises.
  const std::shared_ptr<Connection> connection = std::move(connection_);
  TF_INVARIANT(connection->NoStatementActive(), "no statement stays active between calls into the layer");
  connection->CommitBatch();
}

void Batch::Abandon() noexcept {
  const std::shared_ptr<Connection> connection = std::move(connection_);
  if (connection && connection->BatchOpen()) connection->AbandonBatch();
}

}  // namespace tf::dao
