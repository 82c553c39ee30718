// Table definitions: create, read back, add a column, delete.
#include <set>
#include <string>

#include "platform/dao/column_types.h"
#include "platform/dao/connection.h"
#include "platform/dao/database_state.h"
#include "platform/dao/internal_schema.h"
#include "platform/dao/schema_ops.h"
#include "tfplatform/dao/database.h"

namespace tf::dao {

namespace {

// Only the name, fields and indexes are copied; any other member of TableInfo, such as
// primary_key, is left out.
TableDefInfo ToTableDef(const TableInfo& table) {
  TableDefInfo info;
  info.name = table.name;
  info.fields = table.fields;
  info.indexes = table.indexes;
  return info;
}

[[noreturn]] void ThrowItemNotFound(std::string_view name) {
  ThrowDaoError(ErrorNumber::kItemNotFound, "Item not found in this collection ('" + std::string(name) + "').");
}

// The first index flagged primary wins; CheckDefinition refuses a definition with more than one.
const IndexInfo* PrimaryIndex(const TableDefInfo& table) {
  for (const IndexInfo& index : table.indexes) {
    if (index.primary) return &index;
  }
  return nullptr;
}

// Whether the table's primary key is its one auto-number column, which
// then becomes SQLite's rowid.
int RowidAliasField(const TableDefInfo& table) {
  // Returns the position of that field, or -1: a primary key on (ID) with ID auto-number gives
  // ID's position, while (ID DESC), a two-field key or a non-auto ID gives -1 and leaves the
  // numbering to a trigger.
  const IndexInfo* primary = PrimaryIndex(table);
  if (primary == nullptr || primary->fields.size() != 1 || primary->fields[0].descending) return -1;
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const FieldInfo& field = table.fields[i];
    if (SameName(field.name, primary->fields[0].name) && (field.attributes & dbAutoIncrField) != 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Checks run in order: table name, field names and duplicates, indexes, then a clash with an
// existing table or stored query; the first failure raises.
void CheckDefinition(Connection& connection, const TableDefInfo& table) {
  CheckObjectName(table.name, "table");
  if (table.fields.empty()) ThrowDaoError(ErrorNumber::kGeneric, "No field defined for table '" + table.name + "'.");
  std::set<std::string> names;
  for (const FieldInfo& field : table.fields) {
    CheckFieldName(field.name);
    // Duplicates are compared by NameKey, so two spellings with the same key count as the same
    // field.
    if (!names.insert(NameKey(field.name)).second) {
      ThrowDaoError(ErrorNumber::kFieldExists, "Cannot define field '" + field.name + "' more than once.");
    }
  }
  std::set<std::string> index_names;
  int primaries = 0;
  for (const IndexInfo& index : table.indexes) {
    CheckObjectName(index.name, "index");
    if (!index_names.insert(NameKey(index.name)).second) {
      ThrowDaoError(ErrorNumber::kObjectExists, "Index '" + index.name + "' already exists.");
    }
    // The count goes up only for primary indexes, because && skips it for the others.
    if (index.primary && ++primaries > 1) ThrowDaoError(ErrorNumber::kGeneric, "Primary key already exists.");
    if (index.fields.empty()) ThrowDaoError(ErrorNumber::kGeneric, "Index '" + index.name + "' has no field.");
    for (const IndexField& field : index.fields) {
      // An index may name only fields of this definition; any other name raises item not found.
      if (names.count(NameKey(field.name)) == 0) ThrowItemNotFound(field.name);
    }
  }
  // A stored query's name blocks a table name as well.
  if (connection.FindTable(table.name) || QueryDefExists(connection, table.name)) {
    ThrowDaoError(ErrorNumber::kTableExists, "Table '" + table.name + "' already exists.");
  }
}

// Fields A then B descending give A, B DESC, each name quoted.
std::string IndexColumns(const IndexInfo& index) {
  std::string sql;
  for (std::size_t i = 0; i < index.fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(index.fields[i].name);
    if (index.fields[i].descending) sql += " DESC";
  }
  return sql;
}

// SQLite keeps all index names in one namespace per database, so the table is part of the name and
// two tables may each have an index called PrimaryKey.
std::string PhysicalIndexName(std::string_view table, std::string_view index) {
  return std::string(kInternalPrefix) + "i:" + std::string(table) + ":" + std::string(index);
}

// The column as CREATE TABLE and ALTER TABLE ADD COLUMN write it.
std::string ColumnDefinition(const FieldInfo& field, bool rowid_alias, bool not_null) {
  std::string quoted = QuoteIdentifier(field.name);
  std::string sql = quoted + " " + DeclaredType(field, rowid_alias);
  // The rowid alias gets nothing more: no NOT NULL, collation or range check.
  if (rowid_alias) return sql + " PRIMARY KEY";
  if (not_null) sql += " NOT NULL";
  if (IsTextType(field.type)) sql += " COLLATE NOCASE";
  // RangeCheck may give an empty text, which adds nothing.
  std::string check = RangeCheck(field, quoted);
  if (!check.empty()) sql += " " + check;
  return sql;
}

void InsertFieldMetadata(Connection& connection, std::string_view table, int position, const FieldInfo& field) {
  Statement st = connection.Prepare(
      "INSERT INTO __tf_fields(tbl, pos, name, type, size, attributes, required, allow_zero_length) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  st.BindText(1, table);
  st.BindInteger(2, position);
  st.BindText(3, field.name);
  st.BindInteger(4, static_cast<int>(field.type));
  st.BindInteger(5, field.size);
  st.BindInteger(6, field.attributes);
  st.BindInteger(7, field.required ? 1 : 0);
  st.BindInteger(8, field.allow_zero_length ? 1 : 0);
  st.Run();
}

void InsertIndexMetadata(Connection& connection, std::string_view table, int position, const IndexInfo& index) {
  Statement st = connection.Prepare(
      "INSERT INTO __tf_indexes(tbl, pos, name, fields, is_primary, is_unique, is_required, ignore_nulls, clustered) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  st.BindText(1, table);
  st.BindInteger(2, position);
  st.BindText(3, index.name);
  st.BindText(4, EncodeIndexFields(index.fields));
  st.BindInteger(5, index.primary ? 1 : 0);
  st.BindInteger(6, index.unique ? 1 : 0);
  st.BindInteger(7, index.required ? 1 : 0);
  st.BindInteger(8, index.ignore_nulls ? 1 : 0);
  st.BindInteger(9, index.clustered ? 1 : 0);
  st.Run();
}

// The table row goes first, then fields and indexes with their positions from 0 in definition
// order.
void InsertTableMetadata(Connection& connection, const TableDefInfo& table) {
  {
    Statement st = connection.Prepare("INSERT INTO __tf_tables(name) VALUES(?1)");
    st.BindText(1, table.name);
    st.Run();
  }
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    InsertFieldMetadata(connection, table.name, static_cast<int>(i), table.fields[i]);
  }
  for (std::size_t i = 0; i < table.indexes.size(); ++i) {
    InsertIndexMetadata(connection, table.name, static_cast<int>(i), table.indexes[i]);
  }
}

// Also removes the table's row in __tf_counts, so a table made later under the same name starts
// with no count.
void DeleteTableMetadata(Connection& connection, std::string_view table) {
  for (const char* sql : {"DELETE FROM __tf_tables WHERE name = ?1", "DELETE FROM __tf_fields WHERE tbl = ?1",
                          "DELETE FROM __tf_indexes WHERE tbl = ?1", "DELETE FROM __tf_counts WHERE tbl = ?1"}) {
    Statement st = connection.Prepare(sql);
    st.BindText(1, table);
    st.Run();
  }
}

// A table that a tool made without the layer gets its metadata (as read
// from SQLite) before the layer changes it, so nothing read so far is lost.
void DescribeIfUndescribed(Connection& connection, const TableInfo& table) {
  Statement st = connection.Prepare("SELECT 1 FROM __tf_tables WHERE name = ?1");
  st.BindText(1, table.name);
  // A table already described is left as it is; otherwise the lookup is reset before its
  // description is written.
  if (st.Step()) return;
  st.Reset();
  InsertTableMetadata(connection, ToTableDef(table));
}

// After an insert that leaves the column null, it is set to the new rowid (row 7 gets 7); an
// insert that gives a value keeps it.
void CreateAutoNumberTrigger(Connection& connection, std::string_view table, const FieldInfo& field) {
  std::string column = QuoteIdentifier(field.name);
  std::string name = QuoteIdentifier(std::string(kInternalPrefix) + "auto:" + std::string(table) + ":" + field.name);
  connection.Exec("CREATE TRIGGER " + name + " AFTER INSERT ON " + QuoteIdentifier(table) + " WHEN NEW." + column +
                  " IS NULL BEGIN UPDATE " + QuoteIdentifier(table) + " SET " + column +
                  " = NEW.rowid WHERE rowid = NEW.rowid; END");
}

}  // namespace

int Database::TableDefCount() { return static_cast<int>(state_->Open().Tables().size()); }

// Positions follow the order of Tables(); out-of-range positions raise item not found, quoting the
// number.
TableDefInfo Database::TableDef(int index) {
  std::vector<TableInfoPtr> tables = state_->Open().Tables();
  if (index < 0 || index >= static_cast<int>(tables.size())) ThrowItemNotFound(std::to_string(index));
  return ToTableDef(*tables[index]);
}

TableDefInfo Database::TableDef(std::string_view name) {
  TableInfoPtr table = state_->Open().FindTable(name);
  // Internal names raise item not found even when FindTable finds them.
  if (!table || IsInternalName(name)) ThrowItemNotFound(name);
  return ToTableDef(*table);
}

FieldInfo Database::Field(std::string_view table, std::string_view field) {
  TableInfoPtr info = state_->Open().FindTable(table);
  if (!info) ThrowItemNotFound(table);
  int index = info->FieldIndex(field);
  if (index < 0) ThrowItemNotFound(field);
  return info->fields[index];
}

// Everything from CREATE TABLE to the metadata runs inside one AtomicWrite that commits at the
// end; the checks and the SQL text come first, outside it.
void Database::CreateTableDef(const TableDefInfo& table) {
  Connection& connection = state_->Open();
  CheckDefinition(connection, table);
  int rowid_field = RowidAliasField(table);
  const IndexInfo* primary = PrimaryIndex(table);

  // Columns that an index requires, or the primary key holds, are NOT NULL.
  std::set<std::string> not_null;
  for (const IndexInfo& index : table.indexes) {
    if (!index.primary && !index.required) continue;
    for (const IndexField& field : index.fields) not_null.insert(NameKey(field.name));
  }
  std::string sql = "CREATE TABLE " + QuoteIdentifier(table.name) + " (";
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    const FieldInfo& field = table.fields[i];
    if (i > 0) sql += ", ";
    // A field becomes NOT NULL when it is required or belongs to the primary key or a required
    // index.
    bool required = field.required || not_null.count(NameKey(field.name)) != 0;
    sql += ColumnDefinition(field, static_cast<int>(i) == rowid_field, required);
  }
  // When no rowid alias carries the key, it becomes a table constraint: a key on (A, B) gives
  // PRIMARY KEY (A, B).
  if (primary != nullptr && rowid_field < 0) sql += ", PRIMARY KEY (" + IndexColumns(*primary) + ")";
  sql += ")";

  AtomicWrite write(connection);
  connection.Exec(sql);
  for (const IndexInfo& index : table.indexes) {
    // The primary key is already part of CREATE TABLE, so it gets no separate index.
    if (index.primary) continue;
    std::string create = index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    create += QuoteIdentifier(PhysicalIndexName(table.name, index.name)) + " ON " + QuoteIdentifier(table.name) + " (" +
              IndexColumns(index) + ")";
    if (index.ignore_nulls) {
      // Rows whose fields are all null are left out of the index.
      std::string where;
      for (const IndexField& field : index.fields) {
        if (!where.empty()) where += " OR ";
        where += QuoteIdentifier(field.name) + " IS NOT NULL";
      }
      // For fields A and B this gives WHERE A IS NOT NULL OR B IS NOT NULL, so a row with both
      // null is neither indexed nor held to uniqueness.
      create += " WHERE " + where;
    }
    connection.Exec(create);
  }
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    // The rowid alias is numbered by SQLite itself; every other auto-number field gets a trigger.
    if ((table.fields[i].attributes & dbAutoIncrField) != 0 && static_cast<int>(i) != rowid_field) {
      CreateAutoNumberTrigger(connection, table.name, table.fields[i]);
    }
  }
  // A table dropped without the layer (by another tool) leaves its
  // metadata behind; the table made now is described afresh.
  DeleteTableMetadata(connection, table.name);
  InsertTableMetadata(connection, table);
  connection.CountRowsFromCommit(table.name);
  AddExtraIndexes(connection, table.name);
  write.Commit();
  connection.InvalidateCatalog();
  connection.NoteChange();
}

void Database::CreateField(std::string_view table, const FieldInfo& field) {
  Connection& connection = state_->Open();
  TableInfoPtr info = connection.FindTable(table);
  if (!info) ThrowItemNotFound(table);
  CheckFieldName(field.name);
  if (info->FieldIndex(field.name) >= 0) {
    ThrowDaoError(ErrorNumber::kFieldExists, "Cannot define field '" + field.name + "' more than once.");
  }
  if ((field.attributes & dbAutoIncrField) != 0) {
    ThrowDaoError(ErrorNumber::kGeneric, "An auto-number field cannot be added to an existing table.");
  }
  AtomicWrite write(connection);
  // The description is written in the same write as the new column, so the two commit together.
  DescribeIfUndescribed(connection, *info);
  // SQLite adds a NOT NULL column only with a default; a required field
  // added later is kept as metadata, as existing rows have no value.
  connection.Exec("ALTER TABLE " + QuoteIdentifier(info->name) + " ADD COLUMN " +
                  ColumnDefinition(field, false, false));
  // The new field takes the position after the existing ones, matching ADD COLUMN, which appends.
  InsertFieldMetadata(connection, info->name, static_cast<int>(info->fields.size()), field);
  write.Commit();
  connection.ClearStatementCache();
  connection.InvalidateCatalog();
  connection.NoteChange();
}

void Database::DeleteTableDef(std::string_view name) {
  Connection& connection = state_->Open();
  TableInfoPtr info = connection.FindTable(name);
  if (!info) ThrowItemNotFound(name);
  // Statements over the table would keep it from being dropped.
  connection.ClearStatementCache();
  AtomicWrite write(connection);
  // Triggers on other tables refer to this table by name, so its relations are dropped with their
  // rows and triggers before the table goes.
  DropRelationsOf(connection, info->name);
  connection.Exec("DROP TABLE " + QuoteIdentifier(info->name));
  DeleteTableMetadata(connection, info->name);
  write.Commit();
  connection.ClearStatementCache();
  connection.InvalidateCatalog();
  connection.NoteChange();
}

}  // namespace tf::dao
