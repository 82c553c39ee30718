#include "platform/dao/recordset_changes.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace tf::dao::rs {

namespace {

// One tracker per open connection, kept until the connection closes, so that
// all record sets of a connection share one hook and its counters.
std::mutex registry_mutex;
std::unordered_map<const Connection*, std::shared_ptr<ChangeTracker>>& Registry() {
  static auto* registry = new std::unordered_map<const Connection*, std::shared_ptr<ChangeTracker>>();
  return *registry;
}

}  // namespace

std::shared_ptr<ChangeTracker> ChangeTracker::For(const std::shared_ptr<Connection>& connection) {
  connection->CheckOpen();
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::shared_ptr<ChangeTracker>& slot = Registry()[connection.get()];
  if (slot == nullptr) {
    try {
      slot.reset(new ChangeTracker(connection.get()));
    } catch (...) {
      Registry().erase(connection.get());
      throw;
    }
  }
  return slot;
}

ChangeTracker::ChangeTracker(Connection* connection) : connection_(connection) {
  ReadVersions(seen_data_version_, seen_schema_version_);
  next_check_ = CoarseNowNs() + kRecheckIntervalNs;
  connection_->Attach(this);
  // The layer installs no other update or rollback hook; the tracker is
  // their only user. A rollback undoes rows without reporting them.
  sqlite3_update_hook(connection_->Handle(), &ChangeTracker::OnRowChanged, this);
  sqlite3_rollback_hook(connection_->Handle(), &ChangeTracker::OnRollback, this);
}

// Only reached once the connection has closed (the registry holds every
// tracker of an open connection), so there is nothing to detach from.
ChangeTracker::~ChangeTracker() = default;

void ChangeTracker::OnConnectionClosing() noexcept {
  if (connection_ == nullptr) return;
  sqlite3_update_hook(connection_->Handle(), nullptr, nullptr);
  sqlite3_rollback_hook(connection_->Handle(), nullptr, nullptr);
  const Connection* closing = connection_;
  connection_ = nullptr;
  std::shared_ptr<ChangeTracker> self;  // may be the last reference: released on return
  std::lock_guard<std::mutex> lock(registry_mutex);
  auto found = Registry().find(closing);
  if (found != Registry().end()) {
    self = std::move(found->second);
    Registry().erase(found);
  }
}

const std::uint64_t* ChangeTracker::TableCounter(std::string_view table) { return &counters_[NameKey(table)]; }

std::uint64_t* ChangeTracker::CounterOf(const char* table) {
  for (Recent& recent : recent_) {
    if (recent.counter != nullptr && std::strcmp(recent.name.c_str(), table) == 0) return recent.counter;
  }
  std::uint64_t* counter = &counters_[NameKey(table)];
  Recent& slot = recent_[next_recent_];
  next_recent_ = (next_recent_ + 1) % static_cast<int>(std::size(recent_));
  slot.counter = nullptr;  // unused should the name not be stored
  slot.name = table;
  slot.counter = counter;
  return counter;
}

void ChangeTracker::OnRowChanged(void* self, int, const char*, const char* table, sqlite3_int64) {
  auto* tracker = static_cast<ChangeTracker*>(self);
  try {
    ++*tracker->CounterOf(table);
  } catch (...) {
    // No memory for a new table's counter: every record set reads anew.
    ++tracker->epoch_;
  }
}

void ChangeTracker::ReadVersions(std::int64_t& data, std::int64_t& schema) {
  // data_version moves with every commit of another connection (never with
  // this one's), schema_version with every schema change by anyone.
  Statement statement = connection_->Prepare(
      "SELECT (SELECT data_version FROM pragma_data_version), (SELECT schema_version FROM pragma_schema_version)");
  if (statement.Step()) {
    data = statement.ColumnInteger(0);
    schema = statement.ColumnInteger(1);
  }
}

void ChangeTracker::OnRollback(void* self) { ++static_cast<ChangeTracker*>(self)->epoch_; }

std::uint64_t ChangeTracker::CheckEpoch() {
  if (connection_ == nullptr) return ++epoch_;
  const std::int64_t now = CoarseNowNs();
  if (now >= next_check_) {
    std::int64_t data = seen_data_version_;
    std::int64_t schema = seen_schema_version_;
    ReadVersions(data, schema);
    next_check_ = now + kRecheckIntervalNs;
    if (data != seen_data_version_ || schema != seen_schema_version_) {
      seen_data_version_ = data;
      seen_schema_version_ = schema;
      ++epoch_;
    }
  }
  return epoch_;
}

}  // namespace tf::dao::rs
