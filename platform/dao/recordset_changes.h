// Change detection for record sets: whether rows of one table may have
// changed since a record set read them.
//
// A record set keeps rows it fetched ahead (a batch) and its current row.
// Asking the connection's ChangeCounter before serving each of them would
// cost a query per move (it starts a read to learn of other connections'
// commits), and it moves on a write to any table, so a walk over one table
// interleaved with inserts into another (the lookup-table build) would fetch
// anew at every step. The tracker separates the two:
//  - writes through this connection, by any statement, trigger or cascade,
//    are counted per table as they happen (SQLite's update hook), so a record
//    set sees its table's own changes at once and ignores other tables';
//  - the rest moves one epoch: other connections' and processes' commits
//    and schema changes, learnt from SQLite's data and schema versions at
//    most once per kRecheckIntervalNs (the query starts a read, which is what
//    costs), and rollbacks. So a batch is served at most that long after
//    another connection changed the table; every fetch reads afresh.
// (The connection's ChangeCounter would do for the epoch, but it also moves
// with this connection's writes to any table, which the per-table counters
// already see: it would drop every record set's batch at each check.)
// SQLite reports every row change of a rowid table (the layer makes no other
// tables for the system) except those of its truncating DELETE without WHERE,
// which it does not use on a table with triggers: every table of the system
// carries the layer's row-count triggers (a table made in the running
// operation at least the delete trigger).
#pragma once

#include <time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dao/connection.h"

namespace tf::dao::rs {

class ChangeTracker final : public ConnectionDependent {
 public:
  // How long a batch may be served without looking for other connections'
  // commits. The clock is the kernel's coarse one (a few nanoseconds to read,
  // ticking every few milliseconds), read at every call into a record set.
  static constexpr std::int64_t kRecheckIntervalNs = 1'000'000;

  // The tracker of `connection`, made (and the hook installed) on first use.
  static std::shared_ptr<ChangeTracker> For(const std::shared_ptr<Connection>& connection);
  ~ChangeTracker();

  // The counter of the table (name without regard to case); its address
  // stays valid as long as the tracker lives.
  const std::uint64_t* TableCounter(std::string_view table);
  // Moves when anything the per-table counters do not see may have changed.
  // Checks the connection at most once per kRecheckIntervalNs. Inline: every
  // read of a value asks.
  std::uint64_t Epoch() {
    if (connection_ != nullptr && CoarseNowNs() < next_check_) return epoch_;
    return CheckEpoch();
  }

  void OnConnectionClosing() noexcept override;

  ChangeTracker(const ChangeTracker&) = delete;
  ChangeTracker& operator=(const ChangeTracker&) = delete;

 private:
  explicit ChangeTracker(Connection* connection);
  static void OnRowChanged(void* self, int operation, const char* database, const char* table,
                           long long rowid);  // sqlite3_int64
  static void OnRollback(void* self);
  void ReadVersions(std::int64_t& data, std::int64_t& schema);
  std::uint64_t CheckEpoch();
  static std::int64_t CoarseNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  std::uint64_t* CounterOf(const char* table);

  Connection* connection_;                                   // null once the connection closes
  std::unordered_map<std::string, std::uint64_t> counters_;  // NameKey -> counter; nodes never move
  // The last few tables written, by their name as SQLite reports it.
  struct Recent {
    std::string name;
    std::uint64_t* counter = nullptr;
  };
  Recent recent_[4];
  int next_recent_ = 0;

  std::uint64_t epoch_ = 0;
  std::int64_t seen_data_version_ = 0;
  std::int64_t seen_schema_version_ = 0;
  std::int64_t next_check_ = 0;  // nanoseconds of the coarse monotonic clock
};

}  // namespace tf::dao::rs
