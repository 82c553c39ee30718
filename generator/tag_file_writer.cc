// Writing a data set into a tag file through the record classes.
#include <memory>
#include <stdexcept>
#include <string>

#include "generator/data_set.h"
#include "generator/member_tree.h"
#include "generator/resource_rows.h"
#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/connection_record_set.h"
#include "store/resource_record_set.h"
#include "store/store_indexes.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"

namespace dataset {

namespace {

using tfs::store::ResourceTable;

// Plain symbols written in one batch when there are more of them than blocks.
constexpr long kSymbolsPerBatch = 1000;

// Adds `row` with every column written: zeros as zeros, empty texts as null.
template <class RecordSet, class Row>
void AddRow(RecordSet& records, const Row& row) {
  // The record set is assigned through its Row base, which fills its fields. Marking every field
  // dirty and non-null makes Update write all columns, not only those that changed.
  records.AddNew();
  static_cast<Row&>(records) = row;
  records.SetAllFieldsDirty();
  records.SetAllFieldsNull(false);
  records.Update();
}

// Turns a failed HRESULT into a runtime_error naming the table.
void Check(HRESULT hr, const std::string& table) {
  if (FAILED(hr)) throw std::runtime_error("cannot create the table \"" + table + "\"");
}

void CreateResourceTables(tf::dao::Database* db, const std::string& id) {
  // Tables are made in kResourceTableCreationOrder. The Structure–Bounds relation comes after the
  // loop because it needs both tables to exist.
  for (ResourceTable kind : tfs::store::kResourceTableCreationOrder) {
    const std::string name = tfs::store::TableName(kind, id);
    switch (kind) {
      case ResourceTable::kConnection:
        Check(tfs::CConnectionRecordSet(db).CreateTable(name), name);
        break;
      case ResourceTable::kBlock:
        Check(tfs::CBlockRecordSet(db).CreateTable(name), name);
        break;
      case ResourceTable::kTagList:
        Check(tfs::CTagListRecordSet(db).CreateTable(name), name);
        break;
      case ResourceTable::kStructure:
        Check(tfs::CStructureRecordSet(db).CreateTable(name), name);
        break;
      case ResourceTable::kBounds:
        Check(tfs::CBoundsRecordSet(db).CreateTable(name), name);
        break;
    }
  }
  db->CreateRelation(tfs::store::StructureBoundsRelation(id));
}

// The Resource row, the five tables, the relation and the connections.
void AddResource(tf::dao::Database* db, const DataSetSpec& spec, const detail::ResourcePlan& plan) {
  // The Resource row, the five tables, the relation and the connections all go in under one
  // OperationScope.
  tf::dao::OperationScope scope(db);
  tfs::CResourceRecordSet resources(db);
  // The Resource table is closed again before the resource's own tables are created.
  resources.Open();
  AddRow(resources, detail::ResourceRowOf(spec, plan));
  resources.Close();
  CreateResourceTables(db, plan.id);
  tfs::CConnectionRecordSet connections(db);
  connections.Open(tfs::store::BracketedTableName(ResourceTable::kConnection, plan.id));
  for (const tfs::store::ConnectionRow& row : detail::ConnectionRowsOf(plan)) AddRow(connections, row);
  connections.Close();
}

// The record sets of one resource's tables, open for appending.
struct ResourceWriter {
  // The initializer order matches the declaration order. Only the Tag List is opened through a
  // SELECT; the others are opened by bracketed table name.
  ResourceWriter(tf::dao::Database* db, const std::string& id) : tag_list(db), structure(db), bounds(db), blocks(db) {
    tag_list.Open("SELECT * FROM " + tfs::store::BracketedTableName(ResourceTable::kTagList, id));
    structure.Open(tfs::store::BracketedTableName(ResourceTable::kStructure, id));
    bounds.Open(tfs::store::BracketedTableName(ResourceTable::kBounds, id));
    blocks.Open(tfs::store::BracketedTableName(ResourceTable::kBlock, id));
  }

  void Write(const detail::BlockRows& rows) {
    // The block symbol and Block row go in before the tree.
    AddRow(tag_list, rows.symbol);
    AddRow(blocks, rows.block);
    // A Bounds row needs its Structure row first.
    for (const tfs::store::StructureRow& row : rows.structure) AddRow(structure, row);
    for (const tfs::store::BoundsRow& row : rows.bounds) AddRow(bounds, row);
  }

  tfs::CTagListRecordSet tag_list;
  tfs::CStructureRecordSet structure;
  tfs::CBoundsRecordSet bounds;
  tfs::CBlockRecordSet blocks;
};

}  // namespace

DataSetCounts GenerateTagFile(const std::string& path, const DataSetSpec& spec, const Progress& progress) {
  // The spec is checked before the file is touched. The file is opened, never created, here.
  detail::CheckSpec(spec);
  tfs::DeclareStoreIndexes();
  std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
  std::unique_ptr<tf::dao::Database> database = workspace->OpenDatabase(path);
  tf::dao::Database* db = database.get();

  // Progress counts rows: plain symbols, and per block its symbol and tree.
  const double per_resource =
      static_cast<double>(spec.symbols_per_resource) +
      static_cast<double>(spec.blocks_per_resource) * static_cast<double>(spec.members_per_block + 1);
  // With 2500 symbols, 10 blocks and 20 members, each resource counts 2500 + 10 × 21 = 2710 rows.
  const double total = per_resource * spec.resources;
  double done = 0.0;
  const auto report = [&] {
    // With nothing to write, the report is 1.0 instead of dividing by zero.
    if (progress) progress(total > 0.0 ? done / total : 1.0);
  };
  report();

  DataSetCounts counts;
  for (int r = 0; r < spec.resources; ++r) {
    const detail::ResourcePlan plan = detail::PlanResource(spec, r);
    AddResource(db, spec, plan);
    ++counts.resources;

    ResourceWriter writer(db, plan.id);
    // Block symbols go between the plain symbols, one block a batch.
    const long symbol_batches = (spec.symbols_per_resource + kSymbolsPerBatch - 1) / kSymbolsPerBatch;
    // With 10 blocks each batch holds 250 symbols and one block. With no blocks, 2500 symbols
    // split 833, 833, 834.
    const long batches = std::max(spec.blocks_per_resource, symbol_batches);
    // Structure IDs run on across all blocks of one resource.
    LONG next_id = 1;
    for (long batch = 0; batch < batches; ++batch) {
      // Each batch is its own OperationScope.
      tf::dao::OperationScope scope(db);
      // The integer products give consecutive slices that cover 0 to symbols − 1 exactly once.
      const long first = spec.symbols_per_resource * batch / batches;
      const long last = spec.symbols_per_resource * (batch + 1) / batches;
      for (long i = first; i < last; ++i) AddRow(writer.tag_list, detail::PlainSymbolRow(spec, plan, i));
      counts.symbols += last - first;
      counts.lookup_entries += last - first;
      done += static_cast<double>(last - first);
      // Only the first blocks_per_resource batches carry a block.
      if (batch < spec.blocks_per_resource) {
        const detail::BlockRows rows = detail::BuildBlock(spec, plan, batch, next_id);
        writer.Write(rows);
        // Includes the level-1 row, so the next block's first ID follows on.
        next_id += static_cast<LONG>(rows.structure.size());
        ++counts.blocks;
        // The level-1 row is not a member.
        counts.members += static_cast<long>(rows.structure.size()) - 1;
        counts.lookup_entries += rows.elementary_members;
        done += static_cast<double>(rows.structure.size());
      }
      report();
    }
  }
  database->Close();
  return counts;
}

void CreateEmptyTagFile(const std::string& path) {
  tfs::DeclareStoreIndexes();
  std::unique_ptr<tf::dao::Workspace> workspace = tf::dao::Engine::Instance().OpenWorkspace();
  // Unlike GenerateTagFile, this creates the database, and it makes only the Resource table.
  std::unique_ptr<tf::dao::Database> database = workspace->CreateDatabase(path);
  Check(tfs::CResourceRecordSet(database.get()).CreateTable(tfs::store::kResourceTableName),
        std::string(tfs::store::kResourceTableName));
  database->Close();
}

}  // namespace dataset
