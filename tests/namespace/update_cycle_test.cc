/*
 * Tests ClearUpdateFlags and DeleteRelicts on tag files that hold a symbolic resource, PLC1, and a
 * resource registered with a controller path, PLC2. AddMappedRows gives each resource Tag List,
 * Structure and Bounds rows, with some rows at Updated 1 and some at Updated 0.
 * UpdateCycleTest::Build writes such a file, lets a test change it, then creates and opens a new
 * server on it; Column reads one column back through that server's database. The clear tests
 * expect every Updated value to become 0. The sweep tests expect only the Updated 0 rows of the
 * named controller resource to go, taking their bounds with them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tests/core/server_fixture.h"
#include "tests/namespace/tag_file_rows.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/dao/operation_scope.h"

namespace tfs {

namespace {

using server_test::ServerOf;
using server_test::ServerTest;
using store::ResourceTable;
using store::TableName;
using tag_file_rows::ColumnTexts;
using Texts = std::vector<std::string>;

// Passed as PLC2's second AddResource argument; the sweep tests expect only the resource
// registered with it to be swept.
constexpr const char* kController = "C:\\Programs\\Line2.vxt";

// Unlike tag_file_rows::Symbol, this sets Updated and a fixed type and address, and leaves the
// other fields at their defaults.
store::TagListRow Symbol(std::string name, BYTE updated) {
  store::TagListRow row;
  row.m_SymbolName = std::move(name);
  row.m_DataType = TYPE_WORD;
  row.m_Address = "MW2";
  row.m_Updated = updated;
  return row;
}

// Level 1 rows are blocks and deeper rows are words.
store::StructureRow Member(LONG id, LONG level, std::string name, BYTE updated, BYTE array_dims = 0) {
  store::StructureRow row;
  row.m_ID = id;
  row.m_Level = level;
  row.m_SymbolName = std::move(name);
  row.m_DataType = level == 1 ? TYPE_BLOCK : TYPE_WORD;
  row.m_ArrayDims = array_dims;
  row.m_Updated = updated;
  return row;
}

// Gives a resource the rows of a mapping run that met A, BLK and NEW but not
// B and OLD (Updated 0); OLD and NEW are arrays with bounds.
void AddMappedRows(tf::dao::Database& file, std::string_view resource) {
  tag_file_rows::AddSymbol(file, resource, Symbol("A", 1));
  // B and OLD (ID 2) stay at Updated 0, so they are the rows a sweep removes.
  tag_file_rows::AddSymbol(file, resource, Symbol("B", 0));
  tag_file_rows::AddStructureRow(file, resource, Member(1, 1, "BLK", 1));
  tag_file_rows::AddStructureRow(file, resource, Member(2, 2, "OLD", 0, 1));
  tag_file_rows::AddStructureRow(file, resource, Member(3, 2, "NEW", 1, 1));
  // Bounds are keyed by the structure row's ID: OLD (2) runs 0 to 9 and NEW (3) runs 0 to 4, each
  // in dimension 1.
  tag_file_rows::AddBounds(file, resource, 2, 1, 0, 9);
  tag_file_rows::AddBounds(file, resource, 3, 1, 0, 4);
}

class UpdateCycleTest : public ServerTest {
 protected:
  void TearDown() override {
    server_.Reset();
    ServerTest::TearDown();
  }

  // A tag file with the symbolic resource PLC1 and the controller's resource
  // PLC2, both holding the rows of AddMappedRows; `change` may alter it.
  template <class Change>
  void Build(const std::string& name, Change change) {
    const std::string path = folder_.File(name);
    {
      tag_file_test::TagFileBuilder builder(path);
      // PLC1 is added without a controller path and PLC2 with one.
      builder.AddResource("PLC1").AddResource("PLC2", kController).AddLookupTable();
      AddMappedRows(builder.Database(), "PLC1");
      AddMappedRows(builder.Database(), "PLC2");
      // The change runs while the builder is still open, so its edits land in the same file before
      // the server reads it.
      change(builder.Database());
    }
    // Build runs once per case in a loop, so the previous case's server is released before a new
    // one is made.
    server_.Reset();
    server_ = NewServer();
    ASSERT_EQ(server_test::PutTagFile(server_.Get(), path), S_OK);
    ASSERT_EQ(server_->Open(), S_OK);
  }
  void Build(const std::string& name) {
    Build(name, [](tf::dao::Database&) {});
  }

  CTagFileServer2& Server() { return ServerOf(server_.Get()); }
  // Wraps the resource name in a BSTR, as DeleteRelicts takes it.
  HRESULT DeleteRelicts(const std::wstring& resource) {
    tf::Bstr text(resource.c_str());
    return Server().DeleteRelicts(text.Get());
  }
  // Table names are built from the kind and the resource name, e.g. the Tag List of PLC2.
  Texts Column(ResourceTable kind, std::string_view resource, std::string_view column) {
    return ColumnTexts(*Server().Database(), TableName(kind, resource), column);
  }

  tf::ComPtr<ITFEngineer2> server_;
};

// A row with Updated = 1 in any table with the Tag List layout.
void AddUpdatedRow(tf::dao::Database& file, std::string_view table, std::string_view symbol) {
  tf::dao::OperationScope scope(&file);
  auto rows = file.OpenRecordset(store::Bracketed(table));
  rows->AddNew();
  rows->SetValue("Symbol Name", tf::dao::Value::Text(std::string(symbol)));
  rows->SetValue("Updated", tf::dao::Value::Integer(1));
  rows->Update();
}

TEST_F(UpdateCycleTest, ClearUpdateFlagsClearsEveryTagListAndStructureTable) {
  Build("plant.ssd");
  // Tables whose names begin with the kind words, one of them in lower case
  // (added after the open, which would take the first for a resource's).
  tf::dao::Database& file = *Server().Database();
  // Both tables get the Tag List layout, so each has an Updated column.
  ASSERT_EQ(CTagListRecordSet(&file).CreateTable("Structures Extra"), S_OK);
  ASSERT_EQ(CTagListRecordSet(&file).CreateTable("tag list lower"), S_OK);
  AddUpdatedRow(file, "Structures Extra", "X");
  AddUpdatedRow(file, "tag list lower", "Y");
  ASSERT_EQ(Server().ClearUpdateFlags(), S_OK);

  for (const char* resource : {"PLC1", "PLC2"}) {
    // Each resource's two Tag List rows and three Structure rows end at 0, whether they started at
    // 1 or 0.
    EXPECT_EQ(Column(ResourceTable::kTagList, resource, "Updated"), (Texts{"0", "0"})) << resource;
    EXPECT_EQ(Column(ResourceTable::kStructure, resource, "Updated"), (Texts{"0", "0", "0"})) << resource;
  }
  // The table whose name begins with the structure kind word is cleared too, while the lower-case
  // Tag List table keeps its 1.
  EXPECT_EQ(ColumnTexts(*Server().Database(), "Structures Extra", "Updated"), Texts{"0"});
  EXPECT_EQ(ColumnTexts(*Server().Database(), "tag list lower", "Updated"), Texts{"1"}) << "names compare exactly";
}

TEST_F(UpdateCycleTest, ClearUpdateFlagsGoesOnPastATableWithoutUpdatedColumn) {
  const std::string path = folder_.File("older.ssd");
  {
    tag_file_test::TagFileBuilder builder(path);
    // OLD is written in the older layout and gets a symbol, while PLC2 gets the usual mapped rows.
    builder.AddOlderResource("OLD").AddResource("PLC2", kController).AddLookupTable();
    builder.AddSymbol("OLD", "S", "MW0");
    AddMappedRows(builder.Database(), "PLC2");
  }
  server_ = NewServer();
  ASSERT_EQ(server_test::PutTagFile(server_.Get(), path), S_OK);
  // Opening brings the older tables up to date; the Tag List of OLD (the
  // first table the cycle meets) is made anew without Updated.
  ASSERT_EQ(server_->Open(), S_OK);
  tf::dao::Database& file = *Server().Database();
  {
    tf::dao::OperationScope scope(&file);
    // The Tag List of OLD is dropped and made again from the current layout minus its Updated
    // field.
    file.DeleteTableDef("Tag List OLD");
    tf::dao::TableDefInfo layout = CTagListRecordSet::Layout("Tag List OLD");
    std::erase_if(layout.fields, [](const tf::dao::FieldInfo& field) { return field.name == "Updated"; });
    file.CreateTableDef(layout);
  }
  // The call still returns S_OK, and PLC2's tables are cleared after the table that has no Updated
  // column.
  ASSERT_EQ(Server().ClearUpdateFlags(), S_OK);
  EXPECT_EQ(Column(ResourceTable::kTagList, "PLC2", "Updated"), (Texts{"0", "0"}));
  EXPECT_EQ(Column(ResourceTable::kStructure, "PLC2", "Updated"), (Texts{"0", "0", "0"}));
}

TEST_F(UpdateCycleTest, DeleteRelictsSweepsOnlyTheNamedControllerResource) {
  struct Case {
    std::wstring resource;
    bool sweeps_plc2;
  };
  // Only the exact name PLC2 sweeps. A lower-case name, a trailing space, an empty text and texts
  // holding brackets and SQL all leave both resources whole.
  const std::vector<Case> cases = {
      {L"PLC2", true},   {L"PLC1", false},  // symbolic: never swept
      {L"plc2", false},                     // table names compare case-sensitively
      {L"PLC2 ", false}, {L"", false},     {L"PLC2] WHERE 1=1 --", false}, {L"PLC2];DELETE FROM [Tag List PLC1", false},
  };
  // Each case builds a file of its own name, so every case starts from fresh rows.
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(tf::WideToUtf8(c.resource));
    Build("plant" + std::to_string(++file) + ".ssd");
    ASSERT_EQ(DeleteRelicts(c.resource), S_OK);
    // PLC1 keeps all its rows in every case.
    EXPECT_EQ(Column(ResourceTable::kTagList, "PLC1", "Symbol Name"), (Texts{"A", "B"}));
    EXPECT_EQ(Column(ResourceTable::kStructure, "PLC1", "ID"), (Texts{"1", "2", "3"}));
    EXPECT_EQ(Column(ResourceTable::kBounds, "PLC1", "ID"), (Texts{"2", "3"}));
    if (c.sweeps_plc2) {
      // The sweep removes B from the Tag List, OLD (ID 2) from Structure, and the bounds row of ID
      // 2, leaving A, IDs 1 and 3, and bounds 3.
      EXPECT_EQ(Column(ResourceTable::kTagList, "PLC2", "Symbol Name"), Texts{"A"});
      EXPECT_EQ(Column(ResourceTable::kStructure, "PLC2", "ID"), (Texts{"1", "3"}));
      EXPECT_EQ(Column(ResourceTable::kBounds, "PLC2", "ID"), Texts{"3"}) << "the bounds go with their row";
    } else {
      EXPECT_EQ(Column(ResourceTable::kTagList, "PLC2", "Symbol Name"), (Texts{"A", "B"}));
      EXPECT_EQ(Column(ResourceTable::kStructure, "PLC2", "ID"), (Texts{"1", "2", "3"}));
      EXPECT_EQ(Column(ResourceTable::kBounds, "PLC2", "ID"), (Texts{"2", "3"}));
    }
  }
}

// With PLC2's Tag List gone, its Structure and Bounds tables are still swept, and the call still
// returns S_OK.
TEST_F(UpdateCycleTest, DeleteRelictsSweepsTheTableThatExistsWhenTheOtherIsMissing) {
  Build("plant.ssd", [](tf::dao::Database& file) {
    tf::dao::OperationScope scope(&file);
    file.DeleteTableDef(TableName(ResourceTable::kTagList, "PLC2"));
  });
  ASSERT_EQ(DeleteRelicts(L"PLC2"), S_OK);
  EXPECT_EQ(Column(ResourceTable::kStructure, "PLC2", "ID"), (Texts{"1", "3"}));
  EXPECT_EQ(Column(ResourceTable::kBounds, "PLC2", "ID"), Texts{"3"});
}

// With PLC2's row removed from the resource table, nothing of PLC2 is swept even though its tables
// remain.
TEST_F(UpdateCycleTest, DeleteRelictsKeepsTheRowsOfAResourceWithoutResourceRow) {
  Build("plant.ssd", [](tf::dao::Database& file) {
    tf::dao::OperationScope scope(&file);
    CResourceRecordSet resources(&file);
    resources.Open();
    ASSERT_TRUE(resources.FindFirst("[Resource ID] = 'PLC2'"));
    resources.Delete();
  });
  ASSERT_EQ(DeleteRelicts(L"PLC2"), S_OK);
  EXPECT_EQ(Column(ResourceTable::kTagList, "PLC2", "Symbol Name"), (Texts{"A", "B"}));
  EXPECT_EQ(Column(ResourceTable::kStructure, "PLC2", "ID"), (Texts{"1", "2", "3"}));
}

}  // namespace

}  // namespace tfs
