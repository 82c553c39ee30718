#include "tfplatform/dao/snapshot_reader.h"

#include <sqlite3.h>

#include <new>
#include <string>
#include <utility>

#include "platform/dao/cell_values.h"
#include "platform/dao/recordset_state.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/read_snapshot.h"
#include "tfplatform/dao/write_transaction.h"

namespace tf::dao {

struct SnapshotReaderState final : ConnectionDependent {
  std::shared_ptr<Connection> connection;
  std::shared_ptr<const rs::Plan> plan;
  // On the current row; empty at the end.
  Statement rows;
  // True while `rows` is a find's one row: the walk goes on after its key.
  bool found = false;
  // After a found row: its key, and the phase of the query that walks on
  // from it (a descending nullable key reads its NULL rows in a second one).
  rs::RowBlock anchor;
  std::uint64_t anchor_nulls = 0;
  int next_phase = 2;
  std::string scratch;

  ~SnapshotReaderState() {
    if (connection != nullptr) connection->Detach(this);
  }
  void OnConnectionClosing() noexcept override {
    rows = Statement();
    connection.reset();
  }

  Connection& Live() const {
    if (connection == nullptr) {
      ThrowDaoError(ErrorNumber::kGeneric, "Object invalid or no longer set: the database is closed.");
    }
    return *connection;
  }
  sqlite3_stmt* Row() const {
    Live();
    if (!rows) ThrowDaoError(ErrorNumber::kNoCurrentRecord, "No current record.");
    return rows.get();
  }
  // The column of SQLite's row for field `index` (the rowid comes first).
  int Column(int index) const {
    if (index < 0 || index >= static_cast<int>(plan->fields.size())) {
      ThrowDaoError(ErrorNumber::kItemNotFound,
                    "Item not found in this collection: field " + std::to_string(index) + ".");
    }
    return index + 1;
  }
  // SQLite's value of field `index` in the current row. Its parts are read
  // without a call into the connection each: the connection is opened
  // without a mutex (SQLITE_OPEN_NOMUTEX), where SQLite makes no difference
  // between protected and unprotected values.
  sqlite3_value* ValueAt(int index) const { return sqlite3_column_value(Row(), Column(index)); }
  static rs::Cell CellOf(sqlite3_value* value) {
    rs::Cell cell;
    cell.storage = sqlite3_value_type(value);
    if (cell.storage == SQLITE_INTEGER) cell.integer = sqlite3_value_int64(value);
    if (cell.storage == SQLITE_FLOAT) cell.real = sqlite3_value_double(value);
    return cell;
  }
  // Checks `index` as Column does: the arguments of a read may be taken in
  // either order.
  FieldType TypeOf(int index) const { return plan->fields[static_cast<std::size_t>(Column(index) - 1)].type; }

  // `rows` for the set with `conditions` added; stepped onto its first row,
  // or left empty when it has none.
  void Open(const rs::Condition* find, const rs::SeekCondition* seek, int limit) {
    std::string sql = plan->select;
    const char* joint = " WHERE (";
    for (const std::string* condition :
         {&plan->filter.sql, find != nullptr ? &find->sql : nullptr, seek != nullptr ? &seek->sql : nullptr}) {
      if (condition == nullptr || condition->empty()) continue;
      sql += joint;
      sql += *condition;
      sql += ')';
      joint = " AND (";
    }
    sql += plan->order_forward;
    if (limit > 0) sql += " LIMIT " + std::to_string(limit);
    Statement statement = Live().Prepare(sql);
    int next = 1;
    rs::BindCondition(statement, next, plan->filter);
    if (find != nullptr) rs::BindCondition(statement, next, *find);
    if (seek != nullptr) rs::BindSeek(statement, next, *seek, *plan, anchor, 0);
    if (statement.Step()) {
      rows = std::move(statement);
    } else {
      rows = Statement();
    }
  }

  // Opens the walk after the anchor from `next_phase` on, up to the first
  // phase that has a row.
  void OpenAfterAnchor() {
    for (; next_phase < 2; ++next_phase) {
      const rs::SeekCondition seek = rs::SeekAfter(plan->key, rs::Way::kForward, anchor_nulls, next_phase);
      if (seek.never) continue;
      Open(nullptr, &seek, 0);
      if (rows) {
        ++next_phase;
        return;
      }
    }
  }
};

SnapshotReader::SnapshotReader(const ReadSnapshot& snapshot, Database& database, std::string_view source)
    : state_(std::make_unique<SnapshotReaderState>()) {
  std::shared_ptr<Connection> connection = Connection::Of(database);
  if (connection == nullptr || connection != snapshot.connection_) {
    ThrowDaoError(ErrorNumber::kGeneric, "A snapshot reader needs a snapshot of its own database.");
  }
  connection->CheckOpen();
  state_->plan = rs::MakePlan(*connection, source);
  connection->Attach(state_.get());
  state_->connection = std::move(connection);
  state_->Open(nullptr, nullptr, 0);
}

SnapshotReader::SnapshotReader(const WriteTransaction& write, Database& database, std::string_view source)
    : state_(std::make_unique<SnapshotReaderState>()) {
  std::shared_ptr<Connection> connection = Connection::Of(database);
  if (connection == nullptr || !write.HoldsLockOf(database)) {
    ThrowDaoError(ErrorNumber::kGeneric, "A snapshot reader needs a write that holds the lock of its own database.");
  }
  connection->CheckOpen();
  state_->plan = rs::MakePlan(*connection, source);
  connection->Attach(state_.get());
  state_->connection = std::move(connection);
  state_->Open(nullptr, nullptr, 0);
}

SnapshotReader::~SnapshotReader() = default;

bool SnapshotReader::AtEnd() const { return !state_->rows; }

void SnapshotReader::MoveNext() {
  SnapshotReaderState& s = *state_;
  sqlite3_stmt* row = s.Row();
  if (s.found) {
    s.found = false;
    s.anchor.Clear(s.plan->FetchWidth());
    s.anchor.AppendFrom(row);
    s.anchor_nulls = rs::NullMask(*s.plan, s.anchor, 0);
    s.next_phase = 0;
    s.OpenAfterAnchor();
    return;
  }
  if (s.rows.Step()) return;
  s.rows = Statement();
  s.OpenAfterAnchor();
}

bool SnapshotReader::FindFirst(std::string_view filter) {
  SnapshotReaderState& s = *state_;
  s.Live();
  const rs::Condition find = rs::CompileFind(*s.plan, filter);
  // The current row stays when nothing matches: the find runs on a
  // statement of its own until it has a row.
  Statement current = std::move(s.rows);
  s.Open(&find, nullptr, 1);
  if (!s.rows) {
    s.rows = std::move(current);
    return false;
  }
  s.found = true;
  s.next_phase = 2;
  return true;
}

int SnapshotReader::FieldCount() const {
  state_->Live();
  return static_cast<int>(state_->plan->fields.size());
}

const FieldInfo& SnapshotReader::Field(int index) const {
  state_->Live();
  return state_->plan->fields[static_cast<std::size_t>(state_->Column(index) - 1)];
}

bool SnapshotReader::IsNull(int index) { return sqlite3_value_type(state_->ValueAt(index)) == SQLITE_NULL; }

std::int64_t SnapshotReader::GetInteger(int index) {
  return rs::CellInteger(SnapshotReaderState::CellOf(state_->ValueAt(index)), state_->TypeOf(index));
}

double SnapshotReader::GetDouble(int index) {
  return rs::CellDouble(SnapshotReaderState::CellOf(state_->ValueAt(index)), state_->TypeOf(index));
}

std::string_view SnapshotReader::GetText(int index) {
  SnapshotReaderState& s = *state_;
  sqlite3_value* value = s.ValueAt(index);
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      if (text == nullptr) throw std::bad_alloc();
      return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
      const int length = sqlite3_value_bytes(value);
      if (bytes == nullptr && length > 0) throw std::bad_alloc();
      return {bytes, static_cast<std::size_t>(length)};
    }
    default:
      rs::CellNumberText(SnapshotReaderState::CellOf(value), s.TypeOf(index), s.scratch);
      return s.scratch;
  }
}

}  // namespace tf::dao
