// An open database: schema, statements, stored queries and record sets.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tfplatform/dao/schema.h"
#include "tfplatform/exports.h"

namespace tf::dao {
// Internal to libtfplatform.so: declared before the exported part.
class Connection;
}  // namespace tf::dao

TFPLATFORM_EXPORTS_BEGIN

struct sqlite3;

namespace tf::dao {

class Recordset;
class Workspace;

// Every call raises DaoError on failure (std::bad_alloc when memory runs out).
// A closed database raises 3420-like "object invalid" errors (3000) on use.
class Database {
 public:
  ~Database();  // commits what an operation left open, then closes
  bool IsOpen() const;
  // Closes the database and every record set opened on it.
  void Close();
  // The path the database was opened or created with.
  const std::string& Name() const;
  bool IsReadOnly() const;
  // Opening an existing file writes nothing to it; the first write makes it
  // ready (write-ahead log, the layer's own tables, counts and declared extra
  // indexes). This does it now, for an owner that has seen that the file is
  // its own. Nothing on a read-only database.
  void PrepareForWriting();

  // Inside an operation scope, starts the operation's write now, as its
  // first write would (BEGIN IMMEDIATE, waiting up to `lock_wait` for
  // another writer), and answers true: from here until the operation ends
  // no other connection can change the database. Outside any scope it only
  // checks that the database can be written and answers false (each write
  // then commits on its own). Raises 3027 on a read-only database, 3260 when
  // the lock is still held after the wait.
  bool BeginWrite(std::chrono::milliseconds lock_wait);
  // A number that moves whenever anything in the database may have changed
  // since it was last read: a write through this connection (rows or schema,
  // triggers and cascades included, a rollback) or a commit by another
  // connection or process. Inside the write BeginWrite started it costs no
  // query.
  std::uint64_t ChangeCounter();

  // Runs an UPDATE or DELETE in the engine's dialect (a SELECT is refused).
  // `options` may hold dbFailOnError. An UPDATE over a stored query changes
  // the rows in the stored query's order.
  void Execute(std::string_view sql, int options = 0);
  // The same over a query given with the statement instead of a stored one:
  // where `sql` names `query_name` as its source, it stands for `query_sql`
  // (a SELECT over one table, with an optional WHERE and ORDER BY), as a
  // stored query of that name would, and an UPDATE changes the rows in its
  // order. Nothing is stored, and a stored query or table of that name is
  // neither read nor changed.
  void ExecuteOverQuery(std::string_view sql, std::string_view query_name, std::string_view query_sql, int options = 0);
  // Rows changed by the last Execute.
  long RecordsAffected() const;

  // Tables, in the engine's order (the order of creation). Internal tables of
  // the layer are not listed.
  int TableDefCount();
  TableDefInfo TableDef(int index);
  // 3265 when there is no such table.
  TableDefInfo TableDef(std::string_view name);
  // 3265 when the table or the field does not exist.
  FieldInfo Field(std::string_view table, std::string_view field);
  // Appends a new table; 3010 when one of that name exists. Nothing is added
  // when it fails.
  void CreateTableDef(const TableDefInfo& table);
  // Adds a column at the end of an existing table.
  void CreateField(std::string_view table, const FieldInfo& field);
  void DeleteTableDef(std::string_view name);

  // 3265 when there is no such relation.
  RelationInfo Relation(std::string_view name);
  // 3012 when one of that name exists; fails when existing rows break it.
  void CreateRelation(const RelationInfo& relation);
  void DeleteRelation(std::string_view name);

  // Stored queries: a name for a SELECT text, usable as a table name in
  // statements. 3012 when the name is taken.
  void CreateQueryDef(std::string_view name, std::string_view sql);
  std::string QueryDefSql(std::string_view name);
  void DeleteQueryDef(std::string_view name);

  // Opens a record set over SQL text or a bracketed table name.
  std::unique_ptr<Recordset> OpenRecordset(std::string_view source, int type = dbOpenDynaset, int options = 0);

  // The SQLite connection, for the layer's own parts, tests and benchmarks.
  sqlite3* Handle() const;

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  struct State;

 private:
  explicit Database(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  friend class Workspace;
  friend class Engine;
  friend class Recordset;
  friend class OperationScope;
  friend class Connection;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
