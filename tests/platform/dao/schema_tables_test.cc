// Table definitions: created from their layouts and read back exactly.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/recordset.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TempDir;

// Each test gets an empty file. Reopen releases db_ before opening the same file again, and
// callers store its result back in db_.
class SchemaTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(dir_.File("t.ssd")); }
  std::unique_ptr<Database> Reopen(bool read_only = false) {
    db_.reset();
    return Engine::Instance().DefaultWorkspace().OpenDatabase(dir_.File("t.ssd"), false, read_only);
  }
  TempDir dir_;
  std::unique_ptr<Database> db_;
};

// Seven tables in creation order. TableDef(int) is expected to return them in this same order.
std::vector<TableDefInfo> TagFileTables() {
  return {testing::ResourceTable(),     testing::TagListTable("PLC1"), testing::StructureTable("PLC1"),
          testing::BoundsTable("PLC1"), testing::BlockTable("PLC1"),   testing::ConnectionTable("PLC1"),
          testing::LookupTable()};
}

// Compares a read-back table member by member, with fields and indexes in order. The count ASSERTs
// return only from this helper. Each field's ordinal_position must equal its place in the list.
void ExpectSameTable(const TableDefInfo& expected, const TableDefInfo& actual) {
  EXPECT_EQ(actual.name, expected.name);
  ASSERT_EQ(actual.fields.size(), expected.fields.size()) << expected.name;
  for (std::size_t i = 0; i < expected.fields.size(); ++i) {
    const FieldInfo& e = expected.fields[i];
    const FieldInfo& a = actual.fields[i];
    SCOPED_TRACE(expected.name + "." + e.name);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.type, e.type);
    EXPECT_EQ(a.size, e.size);
    EXPECT_EQ(a.attributes, e.attributes);
    EXPECT_EQ(a.required, e.required);
    EXPECT_EQ(a.ordinal_position, static_cast<int>(i));
  }
  ASSERT_EQ(actual.indexes.size(), expected.indexes.size()) << expected.name;
  for (std::size_t i = 0; i < expected.indexes.size(); ++i) {
    const IndexInfo& e = expected.indexes[i];
    const IndexInfo& a = actual.indexes[i];
    SCOPED_TRACE(expected.name + " index " + e.name);
    EXPECT_EQ(a.name, e.name);
    ASSERT_EQ(a.fields.size(), e.fields.size());
    for (std::size_t f = 0; f < e.fields.size(); ++f) {
      EXPECT_EQ(a.fields[f].name, e.fields[f].name);
      EXPECT_EQ(a.fields[f].descending, e.fields[f].descending);
    }
    EXPECT_EQ(a.primary, e.primary);
    EXPECT_EQ(a.unique, e.unique);
    EXPECT_EQ(a.required, e.required);
    EXPECT_EQ(a.ignore_nulls, e.ignore_nulls);
    EXPECT_EQ(a.clustered, e.clustered);
  }
}

TEST_F(SchemaTablesTest, TagFileTablesReadBackAsAppendedInCreationOrder) {
  std::vector<TableDefInfo> tables = TagFileTables();
  for (const TableDefInfo& table : tables) db_->CreateTableDef(table);
  db_->CreateRelation(testing::CascadeRelation("PLC1"));
  // Checks the same definitions twice, right after creation and after reopening the file. Each
  // table is looked up by position and by name.
  for (bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "after reopening" : "as created");
    if (reopen) db_ = Reopen();
    // The ASSERT ends the test on a count mismatch, since the position loop would then ask for
    // tables that are not there.
    ASSERT_EQ(db_->TableDefCount(), static_cast<int>(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
      ExpectSameTable(tables[i], db_->TableDef(static_cast<int>(i)));
      ExpectSameTable(tables[i], db_->TableDef(tables[i].name));
    }
  }
}

// Spells out the expected layout of the Structure table, as written: Level is long with size 1,
// and Updated is byte with size 0.
TEST_F(SchemaTablesTest, CompactExpectationsOfTheStructureTable) {
  db_->CreateTableDef(testing::StructureTable("PLC1"));
  struct Expect {
    const char* field;
    FieldType type;
    long size;
    long attributes;
  };
  const Expect expectations[] = {
      {"ID", FieldType::kLong, 4, dbUpdatableField},
      {"Level", FieldType::kLong, 1, 0},
      {"Symbol Name", FieldType::kText, 255, 0},
      {"Data Type", FieldType::kByte, 1, 0},
      {"Block Type", FieldType::kText, 255, 0},
      {"Size", FieldType::kLong, 4, 0},
      {"Offset", FieldType::kLong, 4, 0},
      {"Array Dims", FieldType::kByte, 1, 0},
      {"Address", FieldType::kText, 255, 0},
      {"Connection", FieldType::kText, 100, 0},
      {"Access", FieldType::kByte, 1, 0},
      {"Visible", FieldType::kByte, 1, 0},
      {"EUHi", FieldType::kDouble, 0, 0},
      {"EULo", FieldType::kDouble, 0, 0},
      {"Updated", FieldType::kByte, 0, 0},
  };
  for (const Expect& e : expectations) {
    // Field names match without regard to case.
    std::string lower = e.field;
    // tolower takes an unsigned char value; passing a negative char would be undefined behaviour.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Both the table name and the field name are given in lower case, while name comes back as
    // stored.
    FieldInfo field = db_->Field("structure plc1", lower);
    EXPECT_EQ(field.name, e.field);
    EXPECT_EQ(field.type, e.type) << e.field;
    EXPECT_EQ(field.size, e.size) << e.field;
    EXPECT_EQ(field.attributes, e.attributes) << e.field;
  }
}

TEST_F(SchemaTablesTest, MissingItemsRaise3265WithTheirStatus) {
  db_->CreateTableDef(testing::ResourceTable());
  // Each lookup names a table, field, relation or query that does not exist. With only Resource
  // created, positions 1 and -1 are out of range.
  const std::function<void()> lookups[] = {
      [&] { db_->TableDef("Lookup Table"); },
      [&] { db_->TableDef(1); },
      [&] { db_->TableDef(-1); },
      [&] { db_->Field("Resource", "EUHi"); },
      [&] { db_->Field("Nowhere", "Resource ID"); },
      [&] { db_->Relation("PLC1 UpdateDeleteCascade1"); },
      [&] { db_->DeleteTableDef("Lookup Table"); },
      [&] { db_->DeleteRelation("PLC1 UpdateDeleteCascade1"); },
      [&] { db_->QueryDefSql("SortDescend"); },
      [&] { db_->DeleteQueryDef("SortDescend"); },
      [&] {
        db_->CreateField("Nowhere", FieldInfo{"EUHi", FieldType::kDouble});
      },
  };
  // A lookup that returns normally records "no error". An exception other than DaoError escapes
  // and fails the test. The status must match too.
  for (const auto& lookup : lookups) {
    try {
      lookup();
      ADD_FAILURE() << "no error";
    } catch (const DaoError& error) {
      EXPECT_EQ(error.Number(), ErrorNumber::kItemNotFound);
      EXPECT_EQ(static_cast<std::uint32_t>(error.Status()), 0x800A0CC1u);
    }
  }
}

// Query definitions and internal "__tf" tables are not counted, and an internal table cannot be
// opened by name. A new table named "__tf_mine" is refused with 3125.
TEST_F(SchemaTablesTest, InternalTablesAreNeverListed) {
  EXPECT_EQ(db_->TableDefCount(), 0);
  db_->CreateTableDef(testing::ResourceTable());
  db_->CreateQueryDef("Q", "SELECT * FROM Resource");
  EXPECT_EQ(db_->TableDefCount(), 1);
  EXPECT_EQ(ErrorOf([&] { db_->TableDef("__tf_tables"); }), 3265);
  TableDefInfo internal = testing::ResourceTable();
  internal.name = "__tf_mine";
  EXPECT_EQ(ErrorOf([&] { db_->CreateTableDef(internal); }), 3125);
}

// Each bad definition must fail with its own number and leave the table count at 1. A name clash,
// even in another case, gives 3010. A repeated field gives 3191, and an index over a missing field
// 3265. A field named RowID gives 3125, and no fields gives 3000. A ']' in the name or a leading
// space gives 3125.
TEST_F(SchemaTablesTest, CreateTableDefRefusesBadDefinitionsAndAddsNothing) {
  db_->CreateTableDef(testing::ResourceTable());
  TableDefInfo twice = testing::ConnectionTable("X");
  twice.fields.push_back(twice.fields[0]);
  TableDefInfo bad_index = testing::ConnectionTable("Y");
  bad_index.indexes[0].fields[0].name = "Nope";
  TableDefInfo rowid_field = testing::ConnectionTable("Z");
  rowid_field.fields[1].name = "RowID";
  TableDefInfo empty{"Empty", {}, {}};
  struct Case {
    TableDefInfo table;
    int number;
  };
  const Case cases[] = {
      {testing::ResourceTable(), 3010},
      {TableDefInfo{"resource", testing::ResourceTable().fields, {}}, 3010},
      {twice, 3191},
      {bad_index, 3265},
      {rowid_field, 3125},
      {empty, 3000},
      {TableDefInfo{"Bad]Name", testing::ResourceTable().fields, {}}, 3125},
      {TableDefInfo{" Leading", testing::ResourceTable().fields, {}}, 3125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.name);
    EXPECT_EQ(ErrorOf([&] { db_->CreateTableDef(c.table); }), c.number);
  }
  EXPECT_EQ(db_->TableDefCount(), 1);
}

TEST_F(SchemaTablesTest, CreateFieldAppendsAndDeleteTableDefRemoves) {
  TableDefInfo old = testing::TagListTable("PLC1");
  old.fields.resize(9);  // an older layout without EUHi, EULo and Updated
  db_->CreateTableDef(old);
  db_->CreateTableDef(testing::ResourceTable());
  // EUHi is missing until CreateField adds it. The second call names the table in lower case. A
  // field name that differs only in case gives 3191.
  EXPECT_EQ(ErrorOf([&] { db_->Field("Tag List PLC1", "EUHi"); }), 3265);
  db_->CreateField("Tag List PLC1", FieldInfo{"EUHi", FieldType::kDouble, 0});
  db_->CreateField("tag list plc1", FieldInfo{"Updated", FieldType::kByte, 0});
  EXPECT_EQ(ErrorOf([&] { db_->CreateField("Tag List PLC1", FieldInfo{"euhi", FieldType::kDouble, 0}); }), 3191);
  TableDefInfo table = db_->TableDef("Tag List PLC1");
  // Nine old fields plus EUHi and Updated make 11, and the added byte column sits at position 10.
  ASSERT_EQ(table.fields.size(), 11u);
  EXPECT_EQ(table.fields[9].name, "EUHi");
  EXPECT_EQ(table.fields[10].type, FieldType::kByte);
  EXPECT_EQ(table.fields[10].ordinal_position, 10);
  // The byte column added later keeps its range.
  testing::Sql(*db_, "INSERT INTO \"Tag List PLC1\"(\"Symbol Name\") VALUES('S')");
  // 256 is outside a byte's range and gives 3349, while the in-range update reaches the single
  // row.
  EXPECT_EQ(ErrorOf([&] { db_->Execute("UPDATE [Tag List PLC1] SET Updated = 256", dbFailOnError); }), 3349);
  db_->Execute("UPDATE [Tag List PLC1] SET Updated = 1, EUHi = 0.0", dbFailOnError);
  EXPECT_EQ(db_->RecordsAffected(), 1);
  // Deleting by an upper-case name leaves Resource at position 0. The recreated table lands at
  // position 1 with all 12 fields.
  db_->DeleteTableDef("TAG LIST PLC1");
  EXPECT_EQ(db_->TableDefCount(), 1);
  EXPECT_EQ(db_->TableDef(0).name, "Resource");
  // The name is free again, and the new table starts from nothing.
  db_->CreateTableDef(testing::TagListTable("PLC1"));
  EXPECT_EQ(db_->TableDef(1).fields.size(), 12u);
}

// Each UPDATE must succeed (0) or give the listed number. Address takes exactly 255 characters,
// and the 510-byte value also passes, so the limit counts characters. Connection is narrower than
// 255. Data Type accepts 255 but not 256 or -1. Low Bound accepts -32768 but not 32768. ID accepts
// -2147483648 but not 2147483648.
TEST_F(SchemaTablesTest, ColumnTypesKeepTheirLengthsAndRanges) {
  db_->CreateTableDef(testing::TagListTable("P"));
  db_->CreateTableDef(testing::BoundsTable("P"));
  std::string name255(255, 'b');
  std::string umlauts;
  for (int i = 0; i < 255; ++i) umlauts += "\xC3\xA4";  // 255 characters, 510 bytes
  struct Case {
    std::string sql;
    int number;
  };
  const Case cases[] = {
      {"UPDATE [Tag List P] SET Address = '" + name255 + "'", 0},
      {"UPDATE [Tag List P] SET Address = '" + name255 + "b'", 3163},
      {"UPDATE [Tag List P] SET Address = '" + umlauts + "'", 0},
      {"UPDATE [Tag List P] SET Connection = '" + name255 + "'", 3163},
      {"UPDATE [Tag List P] SET [Data Type] = 255", 0},
      {"UPDATE [Tag List P] SET [Data Type] = 256", 3349},
      {"UPDATE [Tag List P] SET [Data Type] = -1", 3349},
      {"UPDATE [Bounds P] SET [Low Bound] = -32768", 0},
      {"UPDATE [Bounds P] SET [Low Bound] = 32768", 3349},
      {"UPDATE [Bounds P] SET ID = 2147483648", 3349},
      {"UPDATE [Bounds P] SET ID = -2147483648", 0},
  };
  db_->Handle();
  // One row in each table, so that every UPDATE meets a row.
  ASSERT_EQ(sqlite3_exec(db_->Handle(),
                         "INSERT INTO \"Tag List P\"(\"Symbol Name\") VALUES('S');"
                         "INSERT INTO \"Bounds P\"(ID, Dimension) VALUES(1, 1);",
                         nullptr, nullptr, nullptr),
            0);
  // SCOPED_TRACE shows only the first 60 characters, so the long values do not flood the output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql.substr(0, 60));
    EXPECT_EQ(ErrorOf([&] { db_->Execute(c.sql, dbFailOnError); }), c.number);
  }
  // The messages name the column.
  try {
    db_->Execute("UPDATE [Tag List P] SET [Block Type] = '" + name255 + "x'", dbFailOnError);
    ADD_FAILURE();
  } catch (const DaoError& error) {
    EXPECT_STREQ(error.what(),
                 "The field 'Block Type' is too small to accept the amount of data you attempted to add.");
  }
}

// Checks the Block table's key rules with raw SQL first, then a duplicate through the layer.
TEST_F(SchemaTablesTest, KeysAreUniqueWithoutRegardToCaseAndRequired) {
  db_->CreateTableDef(testing::BlockTable("P"));
  sqlite3* raw = db_->Handle();
  // Wraps a raw statement so that a SQLite failure becomes a DaoError. Only zero versus nonzero
  // matters here, not the number.
  auto insert = [&](const char* sql) {
    return ErrorOf([&] {
      char* message = nullptr;
      int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &message);
      sqlite3_free(message);
      if (rc != SQLITE_OK) throw DaoError(ErrorNumber::kGeneric, "raw");
    });
  };
  EXPECT_EQ(insert("INSERT INTO \"Block P\" VALUES('Motor', 'M1', 0)"), 0);
  EXPECT_NE(insert("INSERT INTO \"Block P\" VALUES('MOTOR', 'M2', 0)"), 0);  // primary key, NOCASE
  EXPECT_NE(insert("INSERT INTO \"Block P\" VALUES('Pump', 'm1', 0)"), 0);   // unique secondary index
  EXPECT_EQ(insert("INSERT INTO \"Block P\" VALUES('Valve', NULL, 0)"), 0);  // ignores nulls
  EXPECT_EQ(insert("INSERT INTO \"Block P\" VALUES('Fan', NULL, 0)"), 0);
  EXPECT_NE(insert("INSERT INTO \"Block P\" VALUES(NULL, 'x', 0)"), 0);  // required
  // Through the layer, a duplicate key raises 3022.
  EXPECT_EQ(ErrorOf([&] {
              // Each matched row would duplicate 'Motor' without regard to case, so the layer
              // reports 3022.
              db_->Execute(
                  "UPDATE [Block P] SET [Block Type] = 'motor' WHERE [Block Type] = 'Pump' OR [Block Type] = 'Fan'",
                  dbFailOnError);
            }),
            3022);
}

// Rows inserted without Index get 1 and 2 from the engine, read back through a separate raw
// connection.
TEST_F(SchemaTablesTest, AutoNumberIsFilledByTheEngine) {
  db_->CreateTableDef(testing::LookupTable());
  ASSERT_EQ(sqlite3_exec(db_->Handle(),
                         "INSERT INTO \"Lookup Table\"(ElementName) VALUES('a');"
                         "INSERT INTO \"Lookup Table\"(ElementName) VALUES('b');",
                         nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(testing::RawQuery(dir_.File("t.ssd"), "SELECT \"Index\" FROM \"Lookup Table\" ORDER BY 1"),
            (std::vector<std::string>{"1", "2"}));
}

// A file built by raw SQLite, with no internal tables, must open read-only and expose its table.
// TEXT(50) reads as text of size 50, the DATETIME REAL column as a date, and the primary key as
// "PrimaryKey".
TEST_F(SchemaTablesTest, ReadOnlyOpenOfAFileWithoutLayerMetadataReadsItsTables) {
  db_.reset();
  // A tag file written by a plain SQLite tool: no internal tables at all.
  std::string path = dir_.File("plain.ssd");
  // An empty file is a valid empty SQLite database, so RawQuery can create the table in it.
  testing::WriteFile(path, "");
  testing::RawQuery(path,
                    "CREATE TABLE Resource(\"Resource ID\" TEXT(50) NOT NULL COLLATE NOCASE, "
                    "\"Time Stamp\" DATETIME REAL, PRIMARY KEY(\"Resource ID\"))");
  testing::RawQuery(path, "INSERT INTO Resource VALUES('PLC1', 1.5)");
  {
    auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(path, false, true);
    ASSERT_EQ(db->TableDefCount(), 1);
    TableDefInfo table = db->TableDef("resource");
    ASSERT_EQ(table.fields.size(), 2u);
    EXPECT_EQ(table.fields[0].type, FieldType::kText);
    EXPECT_EQ(table.fields[0].size, 50);
    EXPECT_EQ(table.fields[1].type, FieldType::kDate);
    ASSERT_EQ(table.indexes.size(), 1u);
    EXPECT_EQ(table.indexes[0].name, "PrimaryKey");
    EXPECT_EQ(ErrorOf([&] { db->Relation("x"); }), 3265);
    EXPECT_EQ(ErrorOf([&] { db->QueryDefSql("x"); }), 3265);
  }
  // Neither a read-only nor a writable open writes anything; the file is
  // prepared for writing when its owner asks (or at the first write).
  const std::vector<std::string> no_internal_tables{"0"};
  EXPECT_EQ(testing::RawQuery(path, "SELECT count(*) FROM sqlite_schema WHERE name LIKE '\\_\\_tf%' ESCAPE '\\'"),
            no_internal_tables);
  { auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(path); }
  EXPECT_EQ(testing::RawQuery(path, "SELECT count(*) FROM sqlite_schema WHERE name LIKE '\\_\\_tf%' ESCAPE '\\'"),
            no_internal_tables);
  EXPECT_EQ(testing::RawQuery(path, "PRAGMA journal_mode"), (std::vector<std::string>{"delete"}));
  { Engine::Instance().DefaultWorkspace().OpenDatabase(path)->PrepareForWriting(); }
  EXPECT_EQ(testing::RawQuery(path, "PRAGMA journal_mode"), (std::vector<std::string>{"wal"}));
  EXPECT_NE(testing::RawQuery(path, "SELECT count(*) FROM sqlite_schema WHERE name LIKE '\\_\\_tf%' ESCAPE '\\'"),
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(testing::RawQuery(path, "SELECT n FROM __tf_counts WHERE tbl = 'Resource'"),
            (std::vector<std::string>{"1"}));
}

// The table is dropped through a separate connection while the database is closed. A writable
// reopen no longer finds it, and creating it again must succeed with the same layout and a working
// record set.
TEST_F(SchemaTablesTest, ATableDroppedByAnotherToolCanBeCreatedAgain) {
  db_->CreateTableDef(testing::LookupTable());
  db_->CreateTableDef(testing::ResourceTable());
  db_.reset();
  const std::string path = dir_.File("t.ssd");
  testing::RawQuery(path, "DROP TABLE \"Lookup Table\"");

  db_ = Engine::Instance().DefaultWorkspace().OpenDatabase(path);
  EXPECT_EQ(ErrorOf([&] { db_->TableDef("Lookup Table"); }), 3265);
  ASSERT_EQ(ErrorOf([&] { db_->CreateTableDef(testing::LookupTable()); }), 0);
  ExpectSameTable(testing::LookupTable(), db_->TableDef("Lookup Table"));
  testing::Sql(*db_, "INSERT INTO \"Lookup Table\"(ElementName, AbsoluteAddress) VALUES('A', 'B')");
  EXPECT_EQ(db_->OpenRecordset("[Lookup Table]")->RecordCount(), 1);
  // Two tables are listed again: Resource and the recreated one.
  EXPECT_EQ(db_->TableDefCount(), 2);
}

}  // namespace
}  // namespace tf::dao
