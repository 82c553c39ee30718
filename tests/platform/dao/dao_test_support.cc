/*
 * Builds the tag-file table layouts the tests create through the layer, and helpers that run SQL
 * two ways: RawQuery through a SQLite connection of its own, as another process would, and Sql and
 * Column through the database's own connection. F and PrimaryKey build the FieldInfo and IndexInfo
 * values that each table builder combines into a TableDefInfo. MakeResource creates one resource's
 * five tables and its cascade relation, then fills Structure and Bounds with generated rows.
 * ErrorOf turns a thrown DaoError into its number so tests can compare codes.
 */
#include "tests/platform/dao/dao_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dao/connection.h"
#include "tfplatform/dao/database.h"

namespace tf::dao::testing {

namespace {

// Attributes default to 0, so only fields such as the auto-increment Index or the updatable ID
// pass a flag.
FieldInfo F(const std::string& name, FieldType type, long size, long attributes = 0) {
  FieldInfo field;
  field.name = name;
  field.type = type;
  field.size = size;
  field.attributes = attributes;
  return field;
}

// Each named field goes into the index in the given order with its flag false; the index is always
// named "PrimaryKey".
IndexInfo PrimaryKey(std::vector<std::string> fields) {
  IndexInfo index;
  index.name = "PrimaryKey";
  index.primary = index.unique = index.required = true;
  for (auto& name : fields) index.fields.push_back({name, false});
  return index;
}

}  // namespace

TableDefInfo ResourceTable() {
  return {"Resource",
          {F("Resource ID", FieldType::kText, 50), F("Vext Path", FieldType::kText, 255),
           F("DCOM Address", FieldType::kText, 255), F("Time Stamp", FieldType::kDate, 8),
           F("Instance Name", FieldType::kText, 255), F("Moniker", FieldType::kText, 255),
           F("Version", FieldType::kText, 40), F("Default Resource", FieldType::kText, 10),
           F("Dirty Flag", FieldType::kText, 10)},
          {PrimaryKey({"Resource ID"})}};
}

TableDefInfo LookupTable() {
  return {"Lookup Table",
          {F("Index", FieldType::kLong, 4, dbAutoIncrField), F("ElementName", FieldType::kMemo, 1024),
           F("AbsoluteAddress", FieldType::kMemo, 1024), F("Server", FieldType::kMemo, 512)},
          {PrimaryKey({"Index"})}};
}

// The table name is the resource appended to "Tag List ", so resource "Q" gives the "Tag List Q"
// table the batch tests look for.
TableDefInfo TagListTable(const std::string& resource) {
  return {"Tag List " + resource,
          {F("Symbol Name", FieldType::kText, 255), F("Data Type", FieldType::kByte, 1),
           F("Block Type", FieldType::kText, 255), F("Address", FieldType::kText, 255),
           F("Source", FieldType::kByte, 1), F("Time Stamp", FieldType::kDate, 8),
           F("Connection", FieldType::kText, 100), F("Access", FieldType::kByte, 1), F("Visible", FieldType::kByte, 1),
           F("EUHi", FieldType::kDouble, 0), F("EULo", FieldType::kDouble, 0), F("Updated", FieldType::kByte, 0)},
          {PrimaryKey({"Symbol Name"})}};
}

TableDefInfo StructureTable(const std::string& resource) {
  return {"Structure " + resource,
          {F("ID", FieldType::kLong, 4, dbUpdatableField), F("Level", FieldType::kLong, 1),
           F("Symbol Name", FieldType::kText, 255), F("Data Type", FieldType::kByte, 1),
           F("Block Type", FieldType::kText, 255), F("Size", FieldType::kLong, 4), F("Offset", FieldType::kLong, 4),
           F("Array Dims", FieldType::kByte, 1), F("Address", FieldType::kText, 255),
           F("Connection", FieldType::kText, 100), F("Access", FieldType::kByte, 1), F("Visible", FieldType::kByte, 1),
           F("EUHi", FieldType::kDouble, 0), F("EULo", FieldType::kDouble, 0), F("Updated", FieldType::kByte, 0)},
          {PrimaryKey({"ID"})}};
}

// The key spans ID and Dimension, so one ID can hold a row per dimension; MakeResource writes
// dimensions 1 and 2.
TableDefInfo BoundsTable(const std::string& resource) {
  return {"Bounds " + resource,
          {F("ID", FieldType::kLong, 4), F("Dimension", FieldType::kByte, 1), F("Low Bound", FieldType::kInteger, 2),
           F("High Bound", FieldType::kInteger, 2)},
          {PrimaryKey({"ID", "Dimension"})}};
}

TableDefInfo BlockTable(const std::string& resource) {
  // A second unique index on Symbol Name, with ignore_nulls set.
  IndexInfo secondary;
  secondary.name = "SecondaryIndex";
  secondary.fields = {{"Symbol Name", false}};
  secondary.unique = true;
  secondary.ignore_nulls = true;
  return {"Block " + resource,
          {F("Block Type", FieldType::kText, 50), F("Symbol Name", FieldType::kText, 50),
           F("Time Stamp", FieldType::kDate, 8)},
          {PrimaryKey({"Block Type"}), secondary}};
}

TableDefInfo ConnectionTable(const std::string& resource) {
  return {"Connection " + resource,
          {F("Connection", FieldType::kText, 100), F("Default Connection", FieldType::kText, 10)},
          {PrimaryKey({"Connection"})}};
}

// Links Structure to Bounds on ID with both cascade flags, so deleting a Structure row also
// removes its Bounds rows.
RelationInfo CascadeRelation(const std::string& resource) {
  return {resource + " UpdateDeleteCascade1",
          "Structure " + resource,
          "Bounds " + resource,
          "ID",
          "ID",
          dbRelationUpdateCascade | dbRelationDeleteCascade};
}

std::vector<std::string> RawQuery(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  // Opened read-write without the create flag, so a missing file is reported as a test failure
  // with an empty result instead of creating a new database.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
    // SQLite can hand back a handle even when the open fails, so it is closed here too.
    sqlite3_close(db);
    return out;
  }
  // The 10 s busy timeout lets the query wait for a lock held by the layer's connection instead of
  // failing at once.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement of `sql` is prepared; any text after it is ignored.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      out.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    // A step that ends in anything other than SQLITE_DONE, such as a constraint error, is a test
    // failure, but the rows read before it are still returned.
    if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const DaoError& error) {
    return static_cast<int>(error.Number());
  }
  return 0;
}

// The text runs on the layer's own connection after BeginWriteIfNeeded, so inside a batch or
// operation it joins that scope; the batch tests rely on this when they expect such inserts to
// stay invisible until the commit.
void Sql(Database& database, const std::string& sql) {
  std::shared_ptr<Connection> connection = Connection::Of(database);
  connection->BeginWriteIfNeeded();
  connection->Exec(sql);
}

// Reads on the layer's own connection, so it also sees writes of a scope that has not committed
// yet.
std::vector<std::string> Column(Database& database, const std::string& sql) {
  std::vector<std::string> out;
  Statement st = Connection::Of(database)->Prepare(sql);
  while (st.Step()) out.push_back(st.ColumnIsNull(0) ? "NULL" : st.ColumnText(0));
  return out;
}

void MakeResource(Database& database, const std::string& resource, int rows) {
  for (const TableDefInfo& table : {TagListTable(resource), StructureTable(resource), BoundsTable(resource),
                                    BlockTable(resource), ConnectionTable(resource)}) {
    database.CreateTableDef(table);
  }
  database.CreateRelation(CascadeRelation(resource));
  std::string structure = "\"Structure " + resource + "\"";
  std::string bounds = "\"Bounds " + resource + "\"";
  // The recursive CTE counts i from 1 to `rows`. Level is 1 for IDs 1, 11, 21 and so on, else 2,
  // and Updated alternates with i % 2. With rows = 70 this gives 70 Structure rows.
  Sql(database, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                    ") INSERT INTO " + structure +
                    "(ID, Level, \"Symbol Name\", \"Data Type\", Updated) SELECT i, CASE WHEN i % 10 = 1 THEN 1 "
                    "ELSE 2 END, 'm' || i, 1, i % 2 FROM n");
  // The cross join with the two-row d gives each Structure ID divisible by 7 two Bounds rows. With
  // 70 rows, the ten IDs 7..70 yield 20 rows, which the count tests expect.
  Sql(database, "INSERT INTO " + bounds +
                    "(ID, Dimension, \"Low Bound\", \"High Bound\") SELECT ID, d.k, 0, ID % 100 FROM " + structure +
                    ", (SELECT 1 AS k UNION ALL SELECT 2) AS d WHERE ID % 7 = 0");
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Opened with trunc, so an existing file loses its old content; binary mode writes the bytes
  // unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  // Reads the whole file into one string in binary mode.
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace tf::dao::testing
