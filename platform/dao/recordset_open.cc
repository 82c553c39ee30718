// Opening and closing record sets.
#include <utility>

#include "platform/dao/recordset_state.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

std::unique_ptr<Recordset> Database::OpenRecordset(std::string_view source, int type, int options) {
  std::shared_ptr<Connection> connection = Connection::Of(*this);
  connection->CheckOpen();
  if (type != dbOpenDynaset && type != dbOpenTable) {
    ThrowDaoError(rs::kInvalidArgument, "Invalid argument: record sets open as dynaset or table.");
  }
  auto state = std::make_unique<Recordset::State>();
  state->plan = rs::MakePlan(*connection, source);
  state->tracker = rs::ChangeTracker::For(connection);
  state->table_counter = state->tracker->TableCounter(state->plan->table->name);
  state->forward_only = (options & dbForwardOnly) != 0;
  connection->Attach(state.get());
  state->connection = std::move(connection);
  state->GoToEnd(rs::Way::kForward);
  return std::unique_ptr<Recordset>(new Recordset(std::move(state)));
}

Recordset::Recordset(std::unique_ptr<State> state) : state_(std::move(state)) {}

Recordset::~Recordset() = default;

bool Recordset::IsOpen() const { return state_->connection != nullptr && state_->connection->IsOpen(); }

void Recordset::Close() { state_->Release(); }

RecordsetState::~RecordsetState() { Release(); }

void Recordset::State::Release() noexcept {
  if (connection != nullptr) connection->Detach(this);
  OnConnectionClosing();
  // Safe now: the tracker may go with its last holder, and it detaches
  // nothing once its connection has closed or when it is not the last.
  tracker.reset();
}

void Recordset::State::OnConnectionClosing() noexcept {
  // The tracker stays held here: the connection is walking its dependents,
  // and the tracker is one of them.
  connection.reset();
  plan.reset();
  table_counter = nullptr;
  bof = true;
  eof = true;
  deleted = false;
  current = -1;
  window.Clear(0);
  anchor.Clear(0);
  incoming.Clear(0);
  finds.clear();
  write_sql.clear();
  edit_mode = 0;
  buffer.clear();
  dirty.clear();
}

void Recordset::State::ThrowClosed() {
  ThrowDaoError(ErrorNumber::kGeneric, "Object invalid or no longer set: the record set is closed.");
}

void Recordset::State::RefuseForwardOnly(const char* operation) const {
  if (forward_only) {
    ThrowDaoError(rs::kNotSupported, std::string("Operation is not supported for this type of object: ") + operation +
                                         " on a forward-only record set.");
  }
}

}  // namespace tf::dao
