// The table catalog of a connection and the tables' row counts.
//
// The physical columns (pragma table_info) are the truth about what a table
// holds; the layer's metadata adds what SQLite does not keep (the engine's
// type, size and attributes as appended, the indexes as appended, the order
// of creation). A table or column that a tool added without the layer is
// read from its declared type.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/dao/column_types.h"
#include "platform/dao/connection.h"
#include "platform/dao/internal_schema.h"

namespace tf::dao {

// Names are compared with SameName, and the first match wins; the result is -1 when the column is
// absent.
int TableInfo::FieldIndex(std::string_view column) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i].name, column)) return static_cast<int>(i);
  }
  return -1;
}

namespace {

struct PhysicalColumn {
  std::string name;
  std::string declared_type;
  bool not_null = false;
  int pk = 0;  // position in the primary key from 1, 0 when not in it
};

// Gives one entry per column in the table's column order. Passing the table name as a bound
// parameter avoids quoting it.
std::vector<PhysicalColumn> ReadColumns(Connection& connection, const std::string& table) {
  std::vector<PhysicalColumn> columns;
  Statement st = connection.Prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
  st.BindText(1, table);
  while (st.Step()) {
    columns.push_back(
        {st.ColumnText(0), st.ColumnText(1), st.ColumnInteger(2) != 0, static_cast<int>(st.ColumnInteger(3))});
  }
  return columns;
}

}  // namespace

std::int64_t Connection::SchemaCookie() {
  Statement st = Prepare("PRAGMA schema_version");
  return st.Step() ? st.ColumnInteger(0) : 0;
}

// The next FindTable reloads the whole catalog.
void Connection::InvalidateCatalog() noexcept { catalog_loaded_ = false; }

// Builds a new table list from sqlite_schema, the physical columns and the layer's metadata, then
// swaps it in at the end. An exception while reading leaves the previous tables_ and by_name_ in
// place.
void Connection::LoadCatalog() {
  CheckOpen();
  std::int64_t cookie = SchemaCookie();

  // Objects of the file, in the order SQLite keeps them.
  std::vector<std::string> physical;
  std::set<std::string> objects;  // NameKey of every table, index and trigger
  {
    Statement st = Prepare("SELECT type, name FROM sqlite_schema ORDER BY rowid");
    while (st.Step()) {
      std::string type = st.ColumnText(0);
      std::string name = st.ColumnText(1);
      objects.insert(NameKey(name));
      // Internal tables and names whose key starts with sqlite_ are kept out of the table list but
      // still go into objects.
      if (type == "table" && !IsInternalName(name) && NameKey(name).rfind("sqlite_", 0) != 0) physical.push_back(name);
    }
  }
  // All three metadata tables must exist; otherwise no metadata is read and every column is
  // inferred from its declared type.
  bool has_metadata = objects.count(kTablesTable) && objects.count(kFieldsTable) && objects.count(kIndexesTable);
  counts_table_ = objects.count(kCountsTable) != 0;

  // Creation order: the metadata's order first, then tables it does not know.
  std::vector<std::string> order;
  std::set<std::string> physical_keys;
  for (const std::string& name : physical) physical_keys.insert(NameKey(name));
  std::set<std::string> ordered;
  if (has_metadata) {
    Statement st = Prepare("SELECT name FROM __tf_tables ORDER BY seq");
    while (st.Step()) {
      std::string name = st.ColumnText(0);
      // Metadata rows for tables that no longer exist are skipped, and a name listed twice is
      // placed only once.
      if (physical_keys.count(NameKey(name)) && ordered.insert(NameKey(name)).second) order.push_back(name);
    }
  }
  // Tables the metadata does not know follow, in sqlite_schema order.
  for (const std::string& name : physical) {
    if (ordered.insert(NameKey(name)).second) order.push_back(name);
  }

  // Metadata of every table at once, keyed by the table's name key.
  std::map<std::string, std::vector<FieldInfo>> meta_fields;
  std::map<std::string, std::vector<IndexInfo>> meta_indexes;
  std::set<std::string> described;  // tables the metadata describes
  if (has_metadata) {
    Statement fields = Prepare(
        "SELECT tbl, name, type, size, attributes, required, allow_zero_length FROM __tf_fields ORDER BY tbl, pos");
    while (fields.Step()) {
      FieldInfo field;
      field.name = fields.ColumnText(1);
      field.type = static_cast<FieldType>(fields.ColumnInteger(2));
      field.size = static_cast<long>(fields.ColumnInteger(3));
      field.attributes = static_cast<long>(fields.ColumnInteger(4));
      field.required = fields.ColumnInteger(5) != 0;
      field.allow_zero_length = fields.ColumnInteger(6) != 0;
      std::string key = NameKey(fields.ColumnText(0));
      // A table counts as described once it has at least one field row.
      described.insert(key);
      meta_fields[key].push_back(std::move(field));
    }
    Statement indexes = Prepare(
        "SELECT tbl, name, fields, is_primary, is_unique, is_required, ignore_nulls, clustered FROM __tf_indexes "
        "ORDER BY tbl, pos");
    while (indexes.Step()) {
      IndexInfo index;
      index.name = indexes.ColumnText(1);
      index.fields = DecodeIndexFields(indexes.ColumnText(2));
      index.primary = indexes.ColumnInteger(3) != 0;
      index.unique = indexes.ColumnInteger(4) != 0;
      index.required = indexes.ColumnInteger(5) != 0;
      index.ignore_nulls = indexes.ColumnInteger(6) != 0;
      index.clustered = indexes.ColumnInteger(7) != 0;
      meta_indexes[NameKey(indexes.ColumnText(0))].push_back(std::move(index));
    }
  }

  std::vector<TableInfoPtr> tables;
  std::unordered_map<std::string, TableInfoPtr> by_name;
  for (const std::string& name : order) {
    auto info = std::make_shared<TableInfo>();
    info->name = name;
    std::string key = NameKey(name);
    const std::vector<FieldInfo>& meta = meta_fields[key];
    std::vector<PhysicalColumn> columns = ReadColumns(*this, name);
    std::vector<std::pair<int, int>> key_columns;  // (position in key, column)
    for (const PhysicalColumn& column : columns) {
      FieldInfo field;
      bool found = false;
      for (const FieldInfo& candidate : meta) {
        if (SameName(candidate.name, column.name)) {
          field = candidate;
          found = true;
          break;
        }
      }
      // A column the metadata does not list takes its type from its declared type.
      if (!found) field = InferField(column.name, column.declared_type);
      field.name = column.name;
      // The ordinal is the column's physical position, whatever order the metadata gives;
      // primary_key and rowid_column index both fields and columns by it.
      field.ordinal_position = static_cast<int>(info->fields.size());
      if (column.pk > 0) key_columns.emplace_back(column.pk, field.ordinal_position);
      // Primary key columns are never nullable, even without NOT NULL.
      info->nullable.push_back(!column.not_null && column.pk == 0);
      info->fields.push_back(std::move(field));
    }
    // Sorting by key position orders a composite key as declared: entries (2,0) and (1,3) give
    // primary_key [3, 0].
    std::sort(key_columns.begin(), key_columns.end());
    for (const auto& entry : key_columns) info->primary_key.push_back(entry.second);
    // A single key column declared integer becomes the rowid column, as in "id INTEGER PRIMARY
    // KEY".
    if (info->primary_key.size() == 1 && NameKey(columns[info->primary_key[0]].declared_type) == "integer") {
      info->rowid_column = info->primary_key[0];
      info->nullable[info->rowid_column] = false;
    }
    // A described table takes exactly the metadata's indexes, even none. Any other table with a
    // key gets one unique, required index named PrimaryKey.
    if (described.count(key)) {
      info->indexes = meta_indexes[key];
    } else if (!info->primary_key.empty()) {
      IndexInfo primary;
      primary.name = "PrimaryKey";
      primary.primary = primary.unique = primary.required = true;
      for (int column : info->primary_key) primary.fields.push_back({info->fields[column].name, false});
      info->indexes.push_back(std::move(primary));
    }
    // A table is counted only when the counts table and both of its triggers exist.
    info->counted = counts_table_ && objects.count(NameKey(CountTriggerName(name, true))) &&
                    objects.count(NameKey(CountTriggerName(name, false)));
    by_name.emplace(key, info);
    tables.push_back(std::move(info));
  }

  tables_ = std::move(tables);
  by_name_ = std::move(by_name);
  catalog_cookie_ = cookie;
  catalog_version_ = ChangeCounter();
  catalog_loaded_ = true;
}

TableInfoPtr Connection::FindTable(std::string_view name) {
  CheckOpen();
  if (!catalog_loaded_) {
    LoadCatalog();
  } else if (ChangeCounter() != catalog_version_) {
    // Something changed; only a change of the schema cookie means the
    // tables did (another connection's DDL among them).
    if (SchemaCookie() != catalog_cookie_) {
      ClearStatementCache();
      LoadCatalog();
    } else {
      // Records the current change count, so the cookie is not read again until the next change.
      catalog_version_ = counter_;
    }
  }
  auto found = by_name_.find(NameKey(name));
  return found == by_name_.end() ? nullptr : found->second;
}

TableInfoPtr Connection::Table(std::string_view name) {
  TableInfoPtr table = FindTable(name);
  if (!table) {
    ThrowDaoError(ErrorNumber::kTableNotFound, "Cannot find the input table or query '" + std::string(name) + "'.");
  }
  return table;
}

std::vector<TableInfoPtr> Connection::Tables() {
  // An empty name only brings the catalog up to date before the list is returned.
  FindTable({});
  return tables_;
}

std::int64_t Connection::RowCount(const TableInfo& table) {
  CheckOpen();
  bool counted = table.counted;
  if (!counted) {
    // A table waiting in uncounted_tables_ starts being counted now, so its count comes from the
    // counts table.
    if (TakeUncounted(table.name)) {
      StartRowCounting(table.name);
      counted = true;
    } else if (TableInfoPtr current = FindTable(table.name)) {
      // The caller's description may be older than the counting (a record
      // set opened on a table before its operation committed).
      counted = current->counted;
    }
  }
  if (counted && counts_table_) {
    Statement st = Prepare("SELECT n FROM __tf_counts WHERE tbl = ?1");
    st.BindText(1, table.name);
    if (st.Step()) return st.ColumnInteger(0);
  }
  // Falls back to count(*) when the table is not counted, the counts table is missing, or it has
  // no row for the table.
  Statement st = Prepare("SELECT count(*) FROM " + QuoteIdentifier(table.name));
  return st.Step() ? st.ColumnInteger(0) : 0;
}

// Outside a transaction, counting starts at once. Inside one, deletes are counted from now on and
// the table waits in uncounted_tables_ for StartDeferredRowCounting.
void Connection::CountRowsFromCommit(std::string_view table) {
  CheckOpen();
  if (!InTransaction()) {
    StartRowCounting(table);
    return;
  }
  AddDeleteCounting(*this, table);
  TakeUncounted(table);  // once, however often it is made anew
  uncounted_tables_.emplace_back(table);
}

// Removes only the first entry whose NameKey matches, and reports whether one was there.
bool Connection::TakeUncounted(std::string_view table) {
  auto found = std::find_if(uncounted_tables_.begin(), uncounted_tables_.end(),
                            [&](const std::string& name) { return NameKey(name) == NameKey(table); });
  if (found == uncounted_tables_.end()) return false;
  uncounted_tables_.erase(found);
  return true;
}

// The savepoint undoes a partial setup if AddRowCounting throws. Afterwards the catalog is
// invalidated so that the table's counted flag is read again.
void Connection::StartRowCounting(std::string_view table) {
  Exec("SAVEPOINT __tf_count");
  try {
    AddRowCounting(*this, table);
  } catch (...) {
    if (InTransaction()) sqlite3_exec(db_, "ROLLBACK TO __tf_count; RELEASE __tf_count", nullptr, nullptr, nullptr);
    throw;
  }
  Exec("RELEASE __tf_count");
  InvalidateCatalog();
  NoteChange();
}

void Connection::StartDeferredRowCounting() {
  // The list is emptied before the loop, so StartRowCounting and TakeUncounted never see these
  // tables. A table that no longer exists is skipped. An error is swallowed while a transaction is
  // open and rethrown otherwise, which leaves the remaining tables uncounted and off the list.
  std::vector<std::string> tables = std::move(uncounted_tables_);
  uncounted_tables_.clear();
  for (const std::string& table : tables) {
    try {
      bool exists = false;
      {
        Statement st = Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        st.BindText(1, table);
        exists = st.Step();
      }
      if (exists) StartRowCounting(table);
    } catch (...) {
      if (!InTransaction()) throw;
    }
  }
}

}  // namespace tf::dao
