// A database's life: opened by a workspace, closed, destroyed.
#include "tfplatform/dao/database.h"

#include <algorithm>

#include "platform/dao/connection.h"
#include "platform/dao/database_state.h"

namespace tf::dao {

// Each Database method forwards to the Connection its State shares. Most go through State::Open,
// which raises 3000 once the connection is closed; IsOpen, IsReadOnly and Handle test the pointer
// and answer false or null instead. Destruction closes the connection, which commits what is
// pending, then removes this database from its workspace's list unless the workspace is gone.
Database::Database(std::unique_ptr<State> state) : state_(std::move(state)) {}

Database::~Database() {
  Close();
  if (state_->workspace != nullptr) {
    auto& list = state_->workspace->state_->databases;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

bool Database::IsOpen() const { return state_->connection && state_->connection->IsOpen(); }

void Database::Close() {
  // Connection::Close commits what is pending and closes the record sets.
  if (state_->connection) state_->connection->Close();
}

const std::string& Database::Name() const { return state_->name; }

bool Database::IsReadOnly() const { return state_->connection && state_->connection->IsReadOnly(); }

void Database::PrepareForWriting() { state_->Open().PrepareForWriting(); }

bool Database::BeginWrite(std::chrono::milliseconds lock_wait) {
  Connection& connection = state_->Open();
  connection.BeginWriteIfNeeded(lock_wait);
  // True only when the write joined an operation scope's transaction; outside any scope the write
  // commits on its own, so this answers false.
  return connection.ScopeDepth() > 0 && connection.InTransaction();
}

std::uint64_t Database::ChangeCounter() { return state_->Open().ChangeCounter(); }

long Database::RecordsAffected() const { return state_->records_affected; }

sqlite3* Database::Handle() const { return state_->connection ? state_->connection->Handle() : nullptr; }

// The pointer stays set after Close: the connection it gives is closed, not null.
std::shared_ptr<Connection> Connection::Of(const Database& database) { return database.state_->connection; }

}  // namespace tf::dao
