/*
 * Builds small tag files for tests through the store's record classes and table layouts, in a
 * workspace the builder opens for itself. The constructor creates the database with only its
 * Resource table. AddResource or AddOlderResource then write a Resource row and make that
 * resource's tables, and AddSymbol, AddMember and AddLookupRow add rows to tables that must
 * already exist, each under an OperationScope on the database. The Add calls return the builder so
 * they can be chained, and Close releases the database before the workspace. WorkingFolder moves
 * the process's working folder for a scope and moves it back when it is destroyed.
 */
#include "tests/support/tag_file_builder.h"

#include <algorithm>
#include <stdexcept>

#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/connection_record_set.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/store_indexes.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"

namespace tag_file_test {
namespace {

using tfs::store::ResourceTable;
using tfs::store::TableName;

// Turns a failed HRESULT from a CreateTable call into std::runtime_error naming the table, so
// building stops at the first table that could not be made; success codes pass through.
void Check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw std::runtime_error(std::string("cannot create ") + what);
}

// The layout without the columns an older tag file lacks.
tf::dao::TableDefInfo WithoutNewColumns(tf::dao::TableDefInfo table) {
  // The layout arrives by value, so erasing here leaves the caller's layout as it was; the
  // remaining fields keep their order.
  auto& fields = table.fields;
  fields.erase(std::remove_if(fields.begin(), fields.end(),
                              [](const tf::dao::FieldInfo& field) {
                                return field.name == "EUHi" || field.name == "EULo" || field.name == "Updated";
                              }),
               fields.end());
  return table;
}

}  // namespace

// previous_ is set before the body changes folder, so the destructor knows where to return; if
// current_path(folder) throws, the object is never built and no destructor runs.
WorkingFolder::WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  // The error_code overload keeps the destructor from throwing when the old folder has gone; the
  // error is dropped.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

TagFileBuilder::TagFileBuilder(const std::string& path) {
  tfs::DeclareStoreIndexes();
  workspace_ = tf::dao::Engine::Instance().OpenWorkspace();
  database_ = workspace_->CreateDatabase(path);
  // A CreateTable failure throws from the constructor, and workspace_ and database_ are then
  // released by their own destructors.
  Check(tfs::CResourceRecordSet(database_.get()).CreateTable(tfs::store::kResourceTableName), "Resource");
}

TagFileBuilder::~TagFileBuilder() { Close(); }

void TagFileBuilder::Close() {
  // The database goes before the workspace it was opened in; reset on an empty pointer does
  // nothing, so Close followed by the destructor is harmless.
  database_.reset();
  workspace_.reset();
}

TagFileBuilder& TagFileBuilder::AddResource(std::string_view name, std::string_view vext_path) {
  tf::dao::Database* db = database_.get();
  // One scope covers the Resource row and every table made below for this resource.
  tf::dao::OperationScope scope(db);
  tfs::CResourceRecordSet resources(db);
  resources.Open();
  resources.AddNew();
  resources.m_ResourceID = name;
  resources.m_VextPath = vext_path;
  resources.m_DefaultResource = "False";
  resources.m_DirtyFlag = "False";
  resources.Update();
  resources.Close();
  // Each table's name comes from its kind and the resource name; if one CreateTable fails, the
  // Resource row and the tables made before it stay in the file.
  Check(tfs::CConnectionRecordSet(db).CreateTable(TableName(ResourceTable::kConnection, name)), "Connection");
  Check(tfs::CBlockRecordSet(db).CreateTable(TableName(ResourceTable::kBlock, name)), "Block");
  Check(tfs::CTagListRecordSet(db).CreateTable(TableName(ResourceTable::kTagList, name)), "Tag List");
  Check(tfs::CStructureRecordSet(db).CreateTable(TableName(ResourceTable::kStructure, name)), "Structure");
  Check(tfs::CBoundsRecordSet(db).CreateTable(TableName(ResourceTable::kBounds, name)), "Bounds");
  // Links the resource's Structure and Bounds tables; only the current layout gets this relation.
  db->CreateRelation(tfs::store::StructureBoundsRelation(name));
  return *this;
}

TagFileBuilder& TagFileBuilder::AddOlderResource(std::string_view name) {
  tf::dao::Database* db = database_.get();
  tf::dao::OperationScope scope(db);
  tfs::CResourceRecordSet resources(db);
  resources.Open();
  resources.AddNew();
  resources.m_ResourceID = name;
  // Only the resource's name is set, with no DefaultResource or DirtyFlag values as in
  // AddResource.
  resources.Update();
  resources.Close();
  Check(tfs::CConnectionRecordSet(db).CreateTable(TableName(ResourceTable::kConnection, name)), "Connection");
  Check(tfs::CBlockRecordSet(db).CreateTable(TableName(ResourceTable::kBlock, name)), "Block");
  // Tag List and Structure come from the current layouts minus EUHi, EULo and Updated;
  // CreateTableDef's result is not checked as CreateTable's is.
  db->CreateTableDef(WithoutNewColumns(tfs::CTagListRecordSet::Layout(TableName(ResourceTable::kTagList, name))));
  db->CreateTableDef(WithoutNewColumns(tfs::CStructureRecordSet::Layout(TableName(ResourceTable::kStructure, name))));
  Check(tfs::CBoundsRecordSet(db).CreateTable(TableName(ResourceTable::kBounds, name)), "Bounds");
  return *this;
}

TagFileBuilder& TagFileBuilder::AddSymbol(std::string_view resource, std::string_view symbol,
                                          std::string_view address) {
  tf::dao::OperationScope scope(database_.get());
  // The resource's Tag List must already exist, made by AddResource or AddOlderResource.
  auto rows = database_->OpenRecordset(tfs::store::BracketedTableName(ResourceTable::kTagList, resource));
  rows->AddNew();
  rows->SetValue("Symbol Name", tf::dao::Value::Text(std::string(symbol)));
  // Every symbol gets data type 4, the value the declarations give TYPE_WORD.
  rows->SetValue("Data Type", tf::dao::Value::Integer(4));
  rows->SetValue("Address", tf::dao::Value::Text(std::string(address)));
  rows->Update();
  return *this;
}

TagFileBuilder& TagFileBuilder::AddMember(std::string_view resource, long id, long level, std::string_view symbol) {
  tf::dao::OperationScope scope(database_.get());
  auto rows = database_->OpenRecordset(tfs::store::BracketedTableName(ResourceTable::kStructure, resource));
  rows->AddNew();
  rows->SetValue("ID", tf::dao::Value::Integer(id));
  rows->SetValue("Level", tf::dao::Value::Integer(level));
  rows->SetValue("Symbol Name", tf::dao::Value::Text(std::string(symbol)));
  // Level 1 rows get 64 (TYPE_BLOCK), deeper levels 4 (TYPE_WORD); for example AddMember("PLC1",
  // 1, 1, "Valves") stores 64 and AddMember("PLC1", 2, 2, "V1") stores 4.
  rows->SetValue("Data Type", tf::dao::Value::Integer(level == 1 ? 64 : 4));
  rows->Update();
  return *this;
}

TagFileBuilder& TagFileBuilder::AddLookupTable() {
  // AddLookupRow fails without this table, so this call comes first.
  Check(tfs::CLookupTable(database_.get()).CreateTable(tfs::store::kLookupTableName), "Lookup Table");
  return *this;
}

TagFileBuilder& TagFileBuilder::AddLookupRow(std::string_view element_name, std::string_view runtime_name,
                                             std::string_view server) {
  tf::dao::OperationScope scope(database_.get());
  tfs::CLookupTable rows(database_.get());
  rows.Open(tfs::store::Bracketed(tfs::store::kLookupTableName));
  rows.AddNew();
  rows.m_ElementName = element_name;
  // The runtime name is stored in the absolute address column.
  rows.m_AbsoluteAddress = runtime_name;
  rows.m_Server = server;
  rows.Update();
  rows.Close();
  return *this;
}

void BuildTagFile(const std::string& path, std::initializer_list<std::pair<std::string, std::string>> rows) {
  // The builder is destroyed at the end of the function, closing the file so it can be opened
  // elsewhere.
  TagFileBuilder builder(path);
  // One resource "PLC1" with the default vext path, then an empty Lookup Table.
  builder.AddResource("PLC1").AddLookupTable();
  // One row per pair, each with an empty server.
  for (const auto& [element, runtime] : rows) builder.AddLookupRow(element, runtime);
}

}  // namespace tag_file_test
