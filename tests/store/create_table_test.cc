// The seven tables as CreateTable makes them, read back through the engine's
// table definitions.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/connection_record_set.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/store_indexes.h"
#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tests/store/temp_tag_file.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using tf::dao::FieldType;

// One column as the table definition should report it. Only the auto-increment and updatable bits
// of attributes are compared.
struct ExpectedField {
  std::string name;
  FieldType type;
  long size;
  long attributes = 0;
};

// One index: its columns in order and its four flags, as the table definition reports them.
struct ExpectedIndex {
  std::string name;
  std::vector<std::string> fields;
  bool primary;
  bool unique;
  bool required;
  bool ignore_nulls;
};

// A table's name, the call that makes it, and its columns and indexes in the order the definition
// lists them.
struct ExpectedTable {
  std::string name;
  std::function<HRESULT(tf::dao::Database&, const std::string&)> create;
  std::vector<ExpectedField> fields;
  std::vector<ExpectedIndex> indexes;
};

// Gives every record set type one signature, so the table list can hold each type's CreateTable
// call. The record set lives only for the call.
template <class RecordSet>
HRESULT Create(tf::dao::Database& db, const std::string& name) {
  RecordSet record_set(&db);
  return record_set.CreateTable(name);
}

// The key each table is given: named PrimaryKey, primary, unique and required, with nulls not
// ignored.
ExpectedIndex PrimaryKey(std::vector<std::string> fields) {
  return {"PrimaryKey", std::move(fields), true, true, true, false};
}

// The seven tables in creation order, which is also the order the database must list them in. Only
// Resource and Lookup Table lack the PLC1 suffix.
std::vector<ExpectedTable> Tables() {
  const FieldType kText = FieldType::kText;
  const FieldType kByte = FieldType::kByte;
  const FieldType kLong = FieldType::kLong;
  const FieldType kDouble = FieldType::kDouble;
  const FieldType kDate = FieldType::kDate;
  const FieldType kMemo = FieldType::kMemo;
  return {
      {"Resource",
       Create<CResourceRecordSet>,
       {{"Resource ID", kText, 50},
        {"Vext Path", kText, 255},
        {"DCOM Address", kText, 255},
        {"Time Stamp", kDate, 8},
        {"Instance Name", kText, 255},
        {"Moniker", kText, 255},
        {"Version", kText, 40},
        {"Default Resource", kText, 10},
        {"Dirty Flag", kText, 10}},
       {PrimaryKey({"Resource ID"})}},
      {"Lookup Table",
       Create<CLookupTable>,
       {{"Index", kLong, 4, tf::dao::dbAutoIncrField},
        {"ElementName", kMemo, 1024},
        {"AbsoluteAddress", kMemo, 1024},
        {"Server", kMemo, 512}},
       {PrimaryKey({"Index"})}},
      {"Tag List PLC1",
       Create<CTagListRecordSet>,
       {{"Symbol Name", kText, 255},
        {"Data Type", kByte, 1},
        {"Block Type", kText, 255},
        {"Address", kText, 255},
        {"Source", kByte, 1},
        {"Time Stamp", kDate, 8},
        {"Connection", kText, 100},
        {"Access", kByte, 1},
        {"Visible", kByte, 1},
        {"EUHi", kDouble, 0},
        {"EULo", kDouble, 0},
        {"Updated", kByte, 0}},
       {PrimaryKey({"Symbol Name"})}},
      {"Structure PLC1",
       Create<CStructureRecordSet>,
       {{"ID", kLong, 4, 32},
        {"Level", kLong, 1},
        {"Symbol Name", kText, 255},
        {"Data Type", kByte, 1},
        {"Block Type", kText, 255},
        {"Size", kLong, 4},
        {"Offset", kLong, 4},
        {"Array Dims", kByte, 1},
        {"Address", kText, 255},
        {"Connection", kText, 100},
        {"Access", kByte, 1},
        {"Visible", kByte, 1},
        {"EUHi", kDouble, 0},
        {"EULo", kDouble, 0},
        {"Updated", kByte, 0}},
       {PrimaryKey({"ID"})}},
      {"Bounds PLC1",
       Create<CBoundsRecordSet>,
       {{"ID", kLong, 4},
        {"Dimension", kByte, 1},
        {"Low Bound", FieldType::kInteger, 2},
        {"High Bound", FieldType::kInteger, 2}},
       {PrimaryKey({"ID", "Dimension"})}},
      {"Block PLC1",
       Create<CBlockRecordSet>,
       {{"Block Type", kText, 50}, {"Symbol Name", kText, 50}, {"Time Stamp", kDate, 8}},
       {PrimaryKey({"Block Type"}), {"SecondaryIndex", {"Symbol Name"}, false, true, false, true}}},
      {"Connection PLC1",
       Create<CConnectionRecordSet>,
       {{"Connection", kText, 100}, {"Default Connection", kText, 10}},
       {PrimaryKey({"Connection"})}},
  };
}

// DeclareStoreIndexes runs once for the suite, before any test. Each test gets its own TempTagFile
// member.
class CreateTableTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { DeclareStoreIndexes(); }
  TempTagFile file_;
};

// All seven tables are created in one file. Each field is checked for name, position, type, size,
// masked attributes and not being required. Each index is then checked for its columns, all
// ascending, and its flags.
TEST_F(CreateTableTest, EveryTableHasItsColumnsAndIndexes) {
  const std::vector<ExpectedTable> tables = Tables();
  for (const ExpectedTable& expected : tables) {
    SCOPED_TRACE(expected.name);
    ASSERT_EQ(expected.create(file_.Db(), expected.name), S_OK);
    const tf::dao::TableDefInfo table = file_.Db().TableDef(expected.name);
    EXPECT_EQ(table.name, expected.name);
    ASSERT_EQ(table.fields.size(), expected.fields.size());
    for (std::size_t i = 0; i < expected.fields.size(); ++i) {
      const tf::dao::FieldInfo& field = table.fields[i];
      const ExpectedField& want = expected.fields[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(field.name, want.name);
      // The position must equal the list index, so the layout order is checked and not just the
      // set of names.
      EXPECT_EQ(field.ordinal_position, static_cast<int>(i));
      EXPECT_EQ(field.type, want.type);
      EXPECT_EQ(field.size, want.size);
      EXPECT_EQ(field.attributes & (tf::dao::dbAutoIncrField | tf::dao::dbUpdatableField), want.attributes);
      EXPECT_FALSE(field.required);
    }
    // Only the layout's indexes are listed, never the extra ones.
    ASSERT_EQ(table.indexes.size(), expected.indexes.size());
    for (std::size_t i = 0; i < expected.indexes.size(); ++i) {
      const tf::dao::IndexInfo& index = table.indexes[i];
      const ExpectedIndex& want = expected.indexes[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(index.name, want.name);
      ASSERT_EQ(index.fields.size(), want.fields.size());
      for (std::size_t f = 0; f < want.fields.size(); ++f) {
        EXPECT_EQ(index.fields[f].name, want.fields[f]);
        EXPECT_FALSE(index.fields[f].descending);
      }
      EXPECT_EQ(index.primary, want.primary);
      EXPECT_EQ(index.unique, want.unique);
      EXPECT_EQ(index.required, want.required);
      EXPECT_EQ(index.ignore_nulls, want.ignore_nulls);
      EXPECT_FALSE(index.clustered);
    }
  }
  // The file holds exactly the created tables, and looking them up by number follows creation
  // order.
  ASSERT_EQ(file_.Db().TableDefCount(), static_cast<int>(tables.size()));
  for (std::size_t i = 0; i < tables.size(); ++i)
    EXPECT_EQ(file_.Db().TableDef(static_cast<int>(i)).name, tables[i].name);
}

// Counts the index entries sqlite_master holds for the table, reading the engine directly instead
// of through the table definitions. The name is bound as a parameter, and -1 is returned when no
// row is produced.
int SqliteIndexCount(tf::dao::Database& db, const std::string& table) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db.Handle(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", -1,
                     &statement, nullptr);
  sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  return count;
}

// Through the definitions, the previous test sees only the layout's indexes. Here the raw count
// shows that the Structure table's extra indexes exist anyway.
TEST_F(CreateTableTest, TheExtraIndexesComeWithTheTable) {
  CStructureRecordSet structure(&file_.Db());
  ASSERT_EQ(structure.CreateTable("Structure PLC1"), S_OK);
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List PLC1"), S_OK);
  // The Structure table has its three extra indexes beside whatever the key
  // needs; the Tag List has none.
  EXPECT_GE(SqliteIndexCount(file_.Db(), "Structure PLC1"), SqliteIndexCount(file_.Db(), "Tag List PLC1") + 3);
}

// Four calls, each returning E_CREATETABLEFAILED: a taken name through another record set type,
// the same name through the same type, a record set with no database, and a closed database.
TEST_F(CreateTableTest, AFailedCallAddsNoTable) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List PLC1"), S_OK);
  const int before = file_.Db().TableDefCount();

  // A table of that name exists: its layout stays that of the Tag List.
  CBlockRecordSet block(&file_.Db());
  // A Block table under the taken name would have three columns, so the twelve checked below show
  // the Tag List was not replaced.
  EXPECT_EQ(block.CreateTable("Tag List PLC1"), E_CREATETABLEFAILED);
  EXPECT_EQ(tag_list.CreateTable("Tag List PLC1"), E_CREATETABLEFAILED);
  EXPECT_EQ(file_.Db().TableDefCount(), before);
  EXPECT_EQ(file_.Db().TableDef("Tag List PLC1").fields.size(), 12u);

  // A record set built with a null database pointer cannot create a table.
  CTagListRecordSet detached(nullptr);
  EXPECT_EQ(detached.CreateTable("Tag List PLC2"), E_CREATETABLEFAILED);

  file_.Db().Close();
  // Once the file is closed, even a new name fails.
  EXPECT_EQ(tag_list.CreateTable("Tag List PLC2"), E_CREATETABLEFAILED);
}

}  // namespace

}  // namespace tfs
