// The layer's own tables, row-count triggers and extra indexes.
#include "platform/dao/internal_schema.h"

#include <sqlite3.h>

#include <mutex>
#include <set>
#include <string>

namespace tf::dao {

namespace {

// Each entry pairs an internal table's name with the DDL that makes it. UpgradeInternalSchema
// looks up the name among the schema's objects and runs every DDL text; IF NOT EXISTS leaves
// tables already present untouched.
const char* const kInternalTablesDdl[][2] = {
    {kTablesTable,
     "CREATE TABLE IF NOT EXISTS __tf_tables(seq INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE)"},
    {kFieldsTable,
     "CREATE TABLE IF NOT EXISTS __tf_fields(tbl TEXT NOT NULL COLLATE NOCASE, pos INTEGER NOT NULL, "
     "name TEXT NOT NULL, type INTEGER NOT NULL, size INTEGER NOT NULL, attributes INTEGER NOT NULL, "
     "required INTEGER NOT NULL, allow_zero_length INTEGER NOT NULL, PRIMARY KEY(tbl, pos))"},
    {kIndexesTable,
     "CREATE TABLE IF NOT EXISTS __tf_indexes(tbl TEXT NOT NULL COLLATE NOCASE, pos INTEGER NOT NULL, "
     "name TEXT NOT NULL, fields TEXT NOT NULL, is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL, "
     "is_required INTEGER NOT NULL, ignore_nulls INTEGER NOT NULL, clustered INTEGER NOT NULL, "
     "PRIMARY KEY(tbl, pos))"},
    {kRelationsTable,
     "CREATE TABLE IF NOT EXISTS __tf_relations(name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
     "tbl TEXT NOT NULL, foreign_tbl TEXT NOT NULL, field TEXT NOT NULL, foreign_field TEXT NOT NULL, "
     "attributes INTEGER NOT NULL)"},
    {kQueriesTable,
     "CREATE TABLE IF NOT EXISTS __tf_queries(name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL)"},
    {kCountsTable,
     "CREATE TABLE IF NOT EXISTS __tf_counts(id INTEGER PRIMARY KEY, tbl TEXT NOT NULL UNIQUE COLLATE NOCASE, "
     "n INTEGER NOT NULL)"},
};

// As function-local statics, the declaration list and its lock are built on first use, so
// registering from any thread or initializer finds them ready.
std::mutex& DeclarationsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<ExtraIndex>& Declarations() {
  static std::vector<ExtraIndex> declarations;
  return declarations;
}

// A single reading of sqlite_schema, which lets UpgradeInternalSchema decide whether anything
// lacks before it opens a write.
struct SchemaNames {
  std::set<std::string> all;             // NameKey of every object
  std::vector<std::string> user_tables;  // stored spelling, schema order
};

// Every object (tables, indexes, triggers) goes into `all`. Only tables that are neither internal
// nor SQLite's own "sqlite_" tables become user tables, in rowid order.
SchemaNames ReadSchemaNames(Connection& connection) {
  SchemaNames names;
  Statement st = connection.Prepare("SELECT type, name FROM sqlite_schema ORDER BY rowid");
  while (st.Step()) {
    std::string type = st.ColumnText(0);
    std::string name = st.ColumnText(1);
    names.all.insert(NameKey(name));
    if (type == "table" && !IsInternalName(name) && NameKey(name).rfind("sqlite_", 0) != 0) {
      names.user_tables.push_back(name);
    }
  }
  return names;
}

// Answers false when any listed column is missing and also when the list is empty, so an index
// without columns is never created.
bool HasColumns(Connection& connection, std::string_view table, const std::vector<std::string>& columns) {
  std::set<std::string> present;
  Statement st = connection.Prepare("SELECT name FROM pragma_table_info(?1)");
  st.BindText(1, table);
  while (st.Step()) present.insert(NameKey(st.ColumnText(0)));
  for (const std::string& column : columns) {
    if (present.count(NameKey(column)) == 0) return false;
  }
  return !columns.empty();
}

// A case-sensitive prefix test on the table's spelling. An empty prefix applies to every table,
// and a table shorter than the prefix never matches.
bool Applies(const ExtraIndex& index, std::string_view table) {
  return table.substr(0, index.table_prefix.size()) == index.table_prefix;
}

}  // namespace

// Only the first kInternalPrefix-length characters go through NameKey; whatever follows them plays
// no part.
bool IsInternalName(std::string_view name) {
  return NameKey(name.substr(0, kInternalPrefix.size())) == kInternalPrefix;
}

bool HasInternalTable(Connection& connection, const char* table) {
  Statement st = connection.Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
  st.BindText(1, table);
  return st.Step();
}

// For table "Orders" and `insert`, the name is kInternalPrefix followed by "count_ins:Orders",
// with the table's spelling kept as given.
std::string CountTriggerName(std::string_view table, bool insert) {
  return std::string(kInternalPrefix) + (insert ? "count_ins:" : "count_del:") + std::string(table);
}

std::string ExtraIndexName(std::string_view table, std::string_view suffix) {
  return std::string(kInternalPrefix) + "x:" + std::string(table) + ":" + std::string(suffix);
}

namespace {

// The table's counts row, made when missing (its id stays when it exists:
// triggers name the row by it), with the table's present row count when
// `count`, else 0.
std::int64_t CountsRow(Connection& connection, std::string_view table, bool count) {
  // When `count`, n is a subquery run inside the INSERT, so it holds the row count at that moment.
  // On conflict only n is replaced and the row's id stays as it was.
  const std::string n = count ? "(SELECT count(*) FROM " + QuoteIdentifier(table) + ")" : "0";
  connection.Exec("INSERT INTO __tf_counts(tbl, n) VALUES(" + QuoteLiteral(table) + ", " + n +
                  ") ON CONFLICT(tbl) DO UPDATE SET n = excluded.n");
  // The id is read back by name because the upsert may have taken the DO UPDATE branch and
  // inserted nothing. Answers 0 when no row is found.
  Statement st = connection.Prepare("SELECT id FROM __tf_counts WHERE tbl = ?1");
  st.BindText(1, table);
  return st.Step() ? st.ColumnInteger(0) : 0;
}

void CreateCountTrigger(Connection& connection, std::string_view table, std::int64_t id, bool insert) {
  // Triggers run for every row, so they find the count by its integer key:
  // the cheapest lookup SQLite has. OR FAIL because n + 1 can never break
  // the NOT NULL of n: with the default ABORT, every write to a counted table
  // would need a statement journal (a copy of each page it touches) in case
  // the trigger aborted, which cost as much as the write itself.
  std::string name = QuoteIdentifier(CountTriggerName(table, insert));
  // CREATE TRIGGER would fail on a trigger that exists, so the old one is dropped and rebuilt
  // around the present id.
  connection.Exec("DROP TRIGGER IF EXISTS " + name);
  // The id is written into the trigger text as a literal, e.g. "WHERE id = 7".
  connection.Exec("CREATE TRIGGER " + name + (insert ? " AFTER INSERT ON " : " AFTER DELETE ON ") +
                  QuoteIdentifier(table) + " BEGIN UPDATE OR FAIL __tf_counts SET n = n " + (insert ? "+" : "-") +
                  " 1 WHERE id = " + std::to_string(id) + "; END");
}

}  // namespace

// The counts row comes first because both triggers embed its id. Both are recreated, so a table
// holding only the delete trigger gets the pair and a fresh count.
void AddRowCounting(Connection& connection, std::string_view table) {
  const std::int64_t id = CountsRow(connection, table, true);
  for (bool insert : {true, false}) CreateCountTrigger(connection, table, id, insert);
}

void AddDeleteCounting(Connection& connection, std::string_view table) {
  // With `count` false the counts row gets n = 0, or is reset to 0 if it exists.
  CreateCountTrigger(connection, table, CountsRow(connection, table, false), false);
}

void AddExtraIndexes(Connection& connection, std::string_view table) {
  for (const ExtraIndex& index : DeclaredExtraIndexes()) {
    if (!Applies(index, table) || !HasColumns(connection, table, index.columns)) continue;
    // Columns are listed in declared order. IF NOT EXISTS keeps an existing index of that name
    // even when its columns differ.
    std::string sql = "CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(ExtraIndexName(table, index.suffix)) + " ON " +
                      QuoteIdentifier(table) + "(";
    for (std::size_t i = 0; i < index.columns.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += QuoteIdentifier(index.columns[i]);
    }
    sql += ")";
    connection.Exec(sql);
  }
}

void DropExtraIndexes(Connection& connection, std::string_view table) {
  for (const ExtraIndex& index : DeclaredExtraIndexes()) {
    // Unlike AddExtraIndexes, no column check is made: DROP INDEX IF EXISTS passes over indexes
    // that were never created.
    if (!Applies(index, table)) continue;
    connection.Exec("DROP INDEX IF EXISTS " + QuoteIdentifier(ExtraIndexName(table, index.suffix)));
  }
}

void UpgradeInternalSchema(Connection& connection) {
  // The first pass only reads, so a file lacking nothing is never written. The second pass does
  // all creation inside one AtomicWrite.
  SchemaNames names = ReadSchemaNames(connection);
  bool needed = false;
  for (const auto& entry : kInternalTablesDdl) {
    if (names.all.count(entry[0]) == 0) needed = true;
  }
  std::vector<ExtraIndex> declared = DeclaredExtraIndexes();
  for (const std::string& table : names.user_tables) {
    if (names.all.count(NameKey(CountTriggerName(table, true))) == 0 ||
        names.all.count(NameKey(CountTriggerName(table, false))) == 0) {
      needed = true;
    }
    // A missing extra index counts only when the table has its columns, as in AddExtraIndexes;
    // otherwise such a table would force a write on every call.
    for (const ExtraIndex& index : declared) {
      if (Applies(index, table) && names.all.count(NameKey(ExtraIndexName(table, index.suffix))) == 0 &&
          HasColumns(connection, table, index.columns)) {
        needed = true;
      }
    }
  }
  if (!needed) return;

  AtomicWrite write(connection);
  for (const auto& entry : kInternalTablesDdl) connection.Exec(entry[1]);
  for (const std::string& table : names.user_tables) {
    // Only tables missing either count trigger are recounted; a table with both keeps its count.
    if (names.all.count(NameKey(CountTriggerName(table, true))) == 0 ||
        names.all.count(NameKey(CountTriggerName(table, false))) == 0) {
      AddRowCounting(connection, table);
    }
    // Called for every user table, since it creates only the indexes that are missing.
    AddExtraIndexes(connection, table);
  }
  write.Commit();
  connection.ClearStatementCache();
  connection.InvalidateCatalog();
  connection.NoteChange();
}

void RegisterExtraIndex(ExtraIndex index) {
  std::lock_guard<std::mutex> lock(DeclarationsMutex());
  // A declaration with the same prefix and suffix is overwritten in place and keeps its position,
  // so indexes are still visited in order of first registration.
  for (ExtraIndex& existing : Declarations()) {
    if (existing.table_prefix == index.table_prefix && existing.suffix == index.suffix) {
      existing = std::move(index);
      return;
    }
  }
  Declarations().push_back(std::move(index));
}

std::vector<ExtraIndex> DeclaredExtraIndexes() {
  std::lock_guard<std::mutex> lock(DeclarationsMutex());
  // The copy is taken under the lock, so callers iterate it without holding the lock while other
  // threads register.
  return Declarations();
}

// For {"Id" ascending, "Last Name" descending} the text is "A2:IdD9:Last Name". The length prefix
// lets a name hold any character, ':' and digits included.
std::string EncodeIndexFields(const std::vector<IndexField>& fields) {
  std::string text;
  for (const IndexField& field : fields) {
    text += field.descending ? 'D' : 'A';
    text += std::to_string(field.name.size());
    text += ':';
    text += field.name;
  }
  return text;
}

std::vector<IndexField> DecodeIndexFields(std::string_view text) {
  std::vector<IndexField> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    IndexField field;
    // Any letter other than 'D' reads as ascending.
    field.descending = text[at] == 'D';
    ++at;
    std::size_t length = 0;
    // With no digits the length stays 0, and a following ':' then yields an empty name.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      length = length * 10 + static_cast<std::size_t>(text[at] - '0');
      ++at;
    }
    // For "A5:Id": after "A5" at is 2 and text[2] is ':', but only 5 - 2 - 1 = 2 bytes remain,
    // fewer than 5, so nothing is returned.
    if (at >= text.size() || text[at] != ':' || text.size() - at - 1 < length) break;  // damaged: keep what parsed
    ++at;
    field.name = std::string(text.substr(at, length));
    at += length;
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace tf::dao
