/*
 * Bulk-inserts rows into one table inside an open write. The constructor prepares a single INSERT
 * for the named columns and drops the table's extra indexes; each Set call binds one value, and
 * Append runs the insert and clears its bindings. Finish, or failing that the destructor, rebuilds
 * the indexes, but only while the transaction is still open, since a rollback takes the drop with
 * it. The state is attached to the connection, so closing the database empties the statement and
 * makes later calls throw.
 */
#include "tfplatform/dao/table_fill.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/internal_schema.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

struct TableFillState final : ConnectionDependent {
  std::shared_ptr<Connection> connection;
  std::string table;  // stored spelling
  Statement insert;
  int columns = 0;
  // True from the constructor until the indexes are rebuilt; it tells Finish and the destructor
  // whether a rebuild is owed.
  bool indexes_dropped = false;

  ~TableFillState() {
    if (connection != nullptr) connection->Detach(this);
  }
  void OnConnectionClosing() noexcept override {
    insert = Statement();
    connection.reset();
  }

  Connection& Live() const {
    if (connection == nullptr) {
      ThrowDaoError(ErrorNumber::kGeneric, "Object invalid or no longer set: the database is closed.");
    }
    return *connection;
  }
  void CheckColumn(int index) const {
    if (index < 0 || index >= columns) {
      ThrowDaoError(ErrorNumber::kItemNotFound, "Item not found in this collection: value " + std::to_string(index) +
                                                    " of the fill of '" + table + "'.");
    }
  }
  // The flag is cleared only after AddExtraIndexes succeeds, so a failed rebuild leaves it set for
  // the destructor to try again.
  void BuildIndexes() {
    Connection& live = Live();
    AddExtraIndexes(live, table);
    indexes_dropped = false;
    live.NoteChange();
  }
};

TableFill::TableFill(Database& database, std::string_view table, std::span<const std::string_view> columns)
    : state_(std::make_unique<TableFillState>()) {
  std::shared_ptr<Connection> connection = Connection::Of(database);
  connection->CheckOpen();
  // Refused unless a scope is open and SQLite has an open transaction.
  if (connection->ScopeDepth() == 0 || !connection->InTransaction()) {
    ThrowDaoError(ErrorNumber::kGeneric, "A table is filled only inside a write that holds the lock.");
  }
  TableInfoPtr info = connection->Table(table);
  std::string sql = "INSERT INTO " + QuoteIdentifier(info->name) + " (";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A negative index means the table has no such column. The SQL uses the table's stored
    // spelling of the name.
    const int field = info->FieldIndex(columns[i]);
    if (field < 0) {
      ThrowDaoError(ErrorNumber::kItemNotFound,
                    "Item not found in this collection ('" + std::string(columns[i]) + "').");
    }
    sql += i == 0 ? "" : ", ";
    sql += QuoteIdentifier(info->fields[static_cast<std::size_t>(field)].name);
    values += i == 0 ? "?" : ", ?";
  }
  sql += ") VALUES (" + values + ")";
  // With no columns each Append adds one row of defaults.
  if (columns.empty()) sql = "INSERT INTO " + QuoteIdentifier(info->name) + " DEFAULT VALUES";

  TableFillState& s = *state_;
  s.table = info->name;
  s.columns = static_cast<int>(columns.size());
  s.connection = connection;
  connection->Attach(&s);
  s.insert = connection->Prepare(sql);
  // Set before the drop, so a partial drop that throws is still rebuilt in the handler below.
  s.indexes_dropped = true;
  try {
    DropExtraIndexes(*connection, s.table);
    connection->NoteChange();
  } catch (...) {
    // Whatever was dropped comes back before the failure is raised.
    try {
      if (connection->InTransaction()) s.BuildIndexes();
    } catch (...) {
      // Raised below: the first failure says what went wrong.
    }
    throw;
  }
}

TableFill::~TableFill() {
  TableFillState& s = *state_;
  if (!s.indexes_dropped || s.connection == nullptr) return;
  s.insert = Statement();
  try {
    // A write that is gone already (rolled back) took the drop with it.
    if (s.connection->InTransaction()) s.BuildIndexes();
  } catch (...) {
    // The table stays correct without them; see the header.
  }
}

void TableFill::SetText(int index, std::string_view text) {
  TableFillState& s = *state_;
  s.Live();
  s.CheckColumn(index);
  // An empty text is stored as NULL, not as ''. A non-empty text is bound in place and must
  // outlive the next Append. Parameters are 1-based, hence index + 1.
  if (text.empty()) {
    s.insert.BindNull(index + 1);
  } else {
    s.insert.BindTextInPlace(index + 1, text);
  }
}

void TableFill::SetNull(int index) {
  TableFillState& s = *state_;
  s.Live();
  s.CheckColumn(index);
  s.insert.BindNull(index + 1);
}

void TableFill::Append() {
  TableFillState& s = *state_;
  s.Live();
  if (!s.insert) ThrowDaoError(ErrorNumber::kGeneric, "The fill of '" + s.table + "' is finished.");
  // Resets and clears even when Run throws, so no in-place text pointer outlives the row, and each
  // row starts with every value NULL.
  struct Clear {
    sqlite3_stmt* statement;
    ~Clear() {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  } clear{s.insert.get()};
  s.insert.Run();
}

void TableFill::Finish() {
  TableFillState& s = *state_;
  s.Live();
  // With the statement gone, a later Append throws "finished".
  s.insert = Statement();
  if (s.indexes_dropped) s.BuildIndexes();
}

}  // namespace tf::dao
