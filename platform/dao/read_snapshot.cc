#include "tfplatform/dao/read_snapshot.h"

#include "platform/dao/connection.h"
#include "platform/dao/invariants.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

ReadSnapshot::ReadSnapshot(Database& database) : connection_(Connection::Of(database)) {
  if (!connection_) ThrowDaoError(ErrorNumber::kGeneric, "Object invalid or no longer set: the database is closed.");
  connection_->CheckOpen();
  if (!connection_->IsReadOnly()) {
    ThrowDaoError(ErrorNumber::kGeneric, "A read snapshot needs a database opened read-only.");
  }
  if (connection_->ScopeDepth() > 0 || connection_->InTransaction()) {
    ThrowDaoError(ErrorNumber::kGeneric, "A read snapshot cannot begin inside an operation.");
  }
  TF_INVARIANT(connection_->NoStatementActive(), "no statement stays active between calls into the layer");
  // As the outermost scope, the snapshot alone ends the transaction: a scope
  // inside it only nests.
  connection_->EnterScope();
  try {
    connection_->Exec("BEGIN DEFERRED");
    // The transaction's snapshot is taken at its first read, not at BEGIN.
    connection_->Exec("SELECT 1 FROM sqlite_schema LIMIT 1");
  } catch (...) {
    connection_->LeaveScope(false);
    throw;
  }
  // What the record sets cached may be older than the snapshot; the change
  // counter is not consulted again for other connections' commits while a
  // transaction is open.
  connection_->NoteChange();
}

ReadSnapshot::~ReadSnapshot() {
  if (!connection_->IsOpen()) return;
  TF_INVARIANT(connection_->NoStatementActive(), "no statement stays active between calls into the layer");
  // Commits the read transaction (nothing was written: the database is
  // read-only). A close of the database before this ended it already.
  connection_->LeaveScope(false);
}

}  // namespace tf::dao
