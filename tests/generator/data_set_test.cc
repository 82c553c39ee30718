/*
 * Tests the data set generator by generating tag files from a DataSetSpec into a temporary folder
 * and reading the tables back through DAO and the store record sets. DataSetTest's Generate
 * creates the empty file, runs the generator and keeps its counts. Open then replaces the
 * workspace and database that Rows, Resources and Dump read from. The tests compare those counts
 * with ExpectedCounts. They check that one seed gives identical rows, that the Structure trees are
 * well-formed, and that every data type appears. They also check the named sizes and the specs
 * that are refused.
 */
#include "generator/data_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/member_address.h"
#include "store/resource_record_set.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tests/support/tag_file_builder.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/recordset.h"

namespace {

using dataset::DataSetCounts;
using dataset::DataSetSpec;
using tfs::store::ResourceTable;

// Small, but with a structured block symbol (every fifth block), two-dimensional
// arrays and members standing for symbols in every block.
constexpr DataSetSpec kTinySpec = {3, 2, 40, 6, 60, 7};

// The data type codes each resource must use for at least one plain symbol and for at least one
// member.
constexpr int kElementaryTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 19, 28, 29};

class DataSetTest : public ::testing::Test {
 protected:
  // The empty tag file must exist first, since GenerateTagFile throws DaoError on a missing file.
  // Each call overwrites counts_.
  std::string Generate(const std::string& name, const DataSetSpec& spec) {
    const std::string path = folder_.File(name);
    dataset::CreateEmptyTagFile(path);
    counts_ = dataset::GenerateTagFile(path, spec);
    return path;
  }

  // Each call replaces the previous workspace and database.
  void Open(const std::string& path) {
    workspace_ = tf::dao::Engine::Instance().OpenWorkspace();
    db_ = workspace_->OpenDatabase(path);
  }

  // A forward-only read of one resource's table. Each current row is converted to RowType when
  // pushed. The order text is appended as it is, so it must start with a space, as in " ORDER BY
  // [ID]".
  template <class RecordSet>
  std::vector<typename RecordSet::RowType> Rows(ResourceTable kind, const std::string& id,
                                                const std::string& order = {}) {
    RecordSet records(db_.get());
    records.Open("SELECT * FROM " + tfs::store::BracketedTableName(kind, id) + order, /*forwardOnly=*/true);
    std::vector<typename RecordSet::RowType> rows;
    for (; !records.IsEOF(); records.MoveNext()) rows.push_back(records);
    return rows;
  }

  std::vector<tfs::store::ResourceRow> Resources() {
    tfs::CResourceRecordSet records(db_.get());
    records.Open("SELECT * FROM [Resource] ORDER BY [Resource ID]", /*forwardOnly=*/true);
    std::vector<tfs::store::ResourceRow> rows;
    for (; !records.IsEOF(); records.MoveNext()) rows.push_back(records);
    return rows;
  }

  // Every column of every row of the table, in key order, as text.
  std::vector<std::string> Dump(const std::string& table, const std::string& order) {
    auto records = db_->OpenRecordset("SELECT * FROM " + tfs::store::Bracketed(table) + " ORDER BY " + order);
    std::vector<std::string> lines;
    for (; !records->IsEOF(); records->MoveNext()) {
      std::string line;
      for (int i = 0; i < records->FieldCount(); ++i) {
        const tf::dao::Value value = records->GetValue(i);
        char number[64];
        if (value.IsNull()) {
          line += "<null>";
        } else if (value.GetKind() == tf::dao::Value::Kind::kText) {
          line += value.AsText();
        } else {
          std::snprintf(number, sizeof number, "%.17g", value.AsDouble());
          line += number;
        }
        line += '|';
      }
      lines.push_back(line);
    }
    return lines;
  }

  // The Resource table first, then each resource's five tables, each preceded by a "table <name>"
  // line. Empty tables still leave a trace, and rows cannot shift between tables unnoticed.
  std::vector<std::string> DumpAll() {
    std::vector<std::string> all = Dump("Resource", "[Resource ID]");
    for (const tfs::store::ResourceRow& resource : Resources()) {
      const std::string& id = resource.m_ResourceID;
      for (const auto& [kind, order] :
           {std::pair{ResourceTable::kTagList, "[Symbol Name]"}, std::pair{ResourceTable::kStructure, "[ID]"},
            std::pair{ResourceTable::kBounds, "[ID], [Dimension]"}, std::pair{ResourceTable::kBlock, "[Block Type]"},
            std::pair{ResourceTable::kConnection, "[Connection]"}}) {
        const std::vector<std::string> lines = Dump(tfs::store::TableName(kind, id), order);
        all.push_back("table " + tfs::store::TableName(kind, id));
        all.insert(all.end(), lines.begin(), lines.end());
      }
    }
    return all;
  }

  tag_file_test::TempFolder folder_;
  DataSetCounts counts_;
  std::unique_ptr<tf::dao::Workspace> workspace_;
  std::unique_ptr<tf::dao::Database> db_;
};

// Tag List rows of data type 25 or 32 stand for blocks. All other types are plain symbols.
bool IsBlockSymbol(const tfs::store::TagListRow& row) { return row.m_DataType == 25 || row.m_DataType == 32; }

// The spec {3, 2, 40, 6, 60, 7} gives 3 resources, 120 symbols, 18 blocks and 1080 members.
TEST_F(DataSetTest, WritesTheExpectedCountsAndLookupEntries) {
  const DataSetCounts expected = dataset::ExpectedCounts(kTinySpec);
  Open(Generate("tiny.ssd", kTinySpec));
  EXPECT_EQ(counts_.resources, expected.resources);
  EXPECT_EQ(counts_.symbols, expected.symbols);
  EXPECT_EQ(counts_.blocks, expected.blocks);
  EXPECT_EQ(counts_.members, expected.members);
  EXPECT_EQ(counts_.lookup_entries, expected.lookup_entries);
  EXPECT_EQ(expected.resources, 3);
  EXPECT_EQ(expected.symbols, 3 * 40);
  EXPECT_EQ(expected.blocks, 3 * 6);
  EXPECT_EQ(expected.members, 3 * 6 * 60);

  // The entries the Lookup Table gets: each plain symbol and each member below
  // level 1 that is not structured, of blocks that have a block symbol.
  long symbols = 0, blocks = 0, members = 0, entries = 0;
  const std::vector<tfs::store::ResourceRow> resources = Resources();
  ASSERT_EQ(resources.size(), 3u);
  for (const tfs::store::ResourceRow& resource : resources) {
    const std::string& id = resource.m_ResourceID;
    std::set<std::string> block_symbols;
    for (const tfs::store::TagListRow& row : Rows<tfs::CTagListRecordSet>(ResourceTable::kTagList, id)) {
      if (IsBlockSymbol(row)) {
        block_symbols.insert(row.m_SymbolName);
      } else {
        ++symbols;
        ++entries;
      }
    }
    std::string block;
    for (const tfs::store::StructureRow& row : Rows<tfs::CStructureRecordSet>(ResourceTable::kStructure, id)) {
      if (row.m_Level == 1) {
        block = row.m_SymbolName;
        ++blocks;
        continue;
      }
      ++members;
      if (row.m_DataType != 32 && block_symbols.count(block) != 0) ++entries;
    }
    EXPECT_EQ(Rows<tfs::CBlockRecordSet>(ResourceTable::kBlock, id).size(), 6u);
    // Every one of a resource's 6 blocks has a block symbol.
    EXPECT_EQ(block_symbols.size(), 6u);
  }
  EXPECT_EQ(symbols, expected.symbols);
  EXPECT_EQ(blocks, expected.blocks);
  EXPECT_EQ(members, expected.members);
  EXPECT_EQ(entries, expected.lookup_entries);
}

// There must be at least three reports: the first exactly 0, the last within rounding of 1, and
// none smaller than the one before.
TEST_F(DataSetTest, ProgressRunsFromZeroToOne) {
  const std::string path = folder_.File("progress.ssd");
  dataset::CreateEmptyTagFile(path);
  std::vector<double> reported;
  dataset::GenerateTagFile(path, kTinySpec, [&](double fraction) { reported.push_back(fraction); });
  ASSERT_GE(reported.size(), 3u);
  EXPECT_EQ(reported.front(), 0.0);
  EXPECT_DOUBLE_EQ(reported.back(), 1.0);
  for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_LE(reported[i - 1], reported[i]);
}

TEST_F(DataSetTest, SameSpecGivesTheSameRowsAndAnotherSeedOthers) {
  Open(Generate("first.ssd", kTinySpec));
  const std::vector<std::string> first = DumpAll();
  Open(Generate("second.ssd", kTinySpec));
  const std::vector<std::string> second = DumpAll();
  DataSetSpec reseeded = kTinySpec;
  reseeded.seed = 8;
  Open(Generate("third.ssd", reseeded));
  const std::vector<std::string> third = DumpAll();

  // At least one line per row. Each resource has 40 Tag List rows and 6 Block rows, plus 6 × 61
  // Structure rows (60 members and one level-1 row per block): 3 × 412 = 1236.
  EXPECT_GT(first.size(), 3u * (40 + 6 + 6 * 61));
  // The dumps include the Resource time stamps, so the output can only be equal if those are
  // deterministic too.
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);
}

// Resource i is PLC<i+1>. The first two are symbolic and PLC3 has a program path. The moniker is
// built from the DCOM address and the instance name. Only PLC1 is the default resource. Each
// resource's default connection is S<n>\CP1, and its relation must exist.
TEST_F(DataSetTest, ResourcesCarryTheirRowsConnectionsAndRelation) {
  Open(Generate("resources.ssd", kTinySpec));
  const std::vector<tfs::store::ResourceRow> resources = Resources();
  ASSERT_EQ(resources.size(), 3u);
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const tfs::store::ResourceRow& row = resources[i];
    const std::string number = std::to_string(i + 1);
    SCOPED_TRACE(row.m_ResourceID);
    EXPECT_EQ(row.m_ResourceID, "PLC" + number);
    EXPECT_EQ(row.m_VextPath, i < 2 ? "<Symbolic>" : "/programs/plc3.s7p");
    EXPECT_FALSE(row.m_DCOMAddress.empty());
    EXPECT_FALSE(row.m_InstanceName.empty());
    EXPECT_EQ(row.m_Moniker, "@HOST:" + row.m_DCOMAddress + "!@Running:" + row.m_InstanceName + "!variables");
    EXPECT_EQ(row.m_Version, "Tessaro Net 1.0");
    EXPECT_EQ(row.m_DefaultResource, i == 0 ? "True" : "False");
    EXPECT_EQ(row.m_DirtyFlag, "False");
    EXPECT_GT(row.m_TimeStamp, 0.0);

    auto connections = db_->OpenRecordset("SELECT * FROM " +
                                          tfs::store::BracketedTableName(ResourceTable::kConnection, row.m_ResourceID) +
                                          " WHERE [Default Connection] = 'True'");
    ASSERT_FALSE(connections->IsEOF());
    EXPECT_EQ(connections->GetValue("Connection").AsText(), "S" + number + "\\CP1");
    EXPECT_NO_THROW(db_->Relation(tfs::store::RelationName(row.m_ResourceID)));
  }
}

// Tree order, the relation's rows, the block rows and the addresses: the
// offsets along a member's path add up to the offset its address names.
TEST_F(DataSetTest, TreesAreInTreeOrderWithTheirBoundsAndBlocks) {
  // For each resource the test builds maps: Tag List rows by name, block types to symbol names,
  // and Bounds rows by ID in dimension order.
  Open(Generate("trees.ssd", kTinySpec));
  for (const tfs::store::ResourceRow& resource : Resources()) {
    const std::string& id = resource.m_ResourceID;
    const bool symbolic = resource.m_VextPath == "<Symbolic>";
    SCOPED_TRACE(id);
    std::map<std::string, tfs::store::TagListRow> symbols;
    for (const tfs::store::TagListRow& row : Rows<tfs::CTagListRecordSet>(ResourceTable::kTagList, id)) {
      symbols[row.m_SymbolName] = row;
    }
    std::map<std::string, std::string> blocks;  // Block Type -> Symbol Name
    for (const tfs::store::BlockRow& row : Rows<tfs::CBlockRecordSet>(ResourceTable::kBlock, id)) {
      blocks[row.m_BlockType] = row.m_SymbolName;
    }
    std::map<LONG, std::vector<tfs::store::BoundsRow>> bounds;
    for (const tfs::store::BoundsRow& row :
         Rows<tfs::CBoundsRecordSet>(ResourceTable::kBounds, id, " ORDER BY [ID], [Dimension]")) {
      bounds[row.m_ID].push_back(row);
    }
    const std::vector<tfs::store::StructureRow> rows =
        Rows<tfs::CStructureRecordSet>(ResourceTable::kStructure, id, " ORDER BY [ID]");
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows.front().m_Level, 1);

    // The path from the level-1 row down to the current row.
    std::vector<const tfs::store::StructureRow*> path;
    std::vector<std::set<std::string>> sibling_names;
    std::string block_address;
    std::set<LONG> array_ids;
    bool deepest = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const tfs::store::StructureRow& row = rows[i];
      // IDs run 1, 2, 3, ... without gaps in tree order.
      ASSERT_EQ(row.m_ID, static_cast<LONG>(i + 1));
      ASSERT_GE(row.m_Level, 1);
      ASSERT_LE(row.m_Level, static_cast<LONG>(path.size()) + 1) << "row " << row.m_ID << " skips a level";
      path.resize(static_cast<std::size_t>(row.m_Level - 1));
      sibling_names.resize(path.size() + 1);
      if (row.m_Level == 1) {
        ASSERT_EQ(row.m_DataType, 64);
        EXPECT_EQ(row.m_Address, "---");
        ASSERT_EQ(symbols.count(row.m_SymbolName), 1u);
        const tfs::store::TagListRow& symbol = symbols[row.m_SymbolName];
        EXPECT_TRUE(IsBlockSymbol(symbol));
        EXPECT_EQ(symbol.m_BlockType, row.m_BlockType);
        EXPECT_EQ(blocks[row.m_BlockType], row.m_SymbolName);
        // Members of a block whose type starts with "DB" are addressed from the block type;
        // members of other blocks are addressed from the block symbol's address.
        block_address = symbol.m_BlockType.rfind("DB", 0) == 0 ? symbol.m_BlockType : symbol.m_Address;
        sibling_names.assign(1, {});
      } else {
        const tfs::store::StructureRow& parent = *path.back();
        EXPECT_TRUE(parent.m_DataType == 64 || parent.m_DataType == 32) << "row " << row.m_ID;
        EXPECT_TRUE(sibling_names.back().insert(row.m_SymbolName).second) << "name repeated: " << row.m_SymbolName;
        EXPECT_GE(row.m_Offset, 0);
        deepest = deepest || row.m_Level == 4;
        LONG offset = row.m_Offset;
        // A member's offset is relative to its parent. The offsets of its ancestors below level 1
        // are added. For example, a member at offset 4 under a level-2 structure at offset 10
        // names offset 14.
        for (std::size_t p = 1; p < path.size(); ++p) offset += path[p]->m_Offset;
        if (row.m_DataType == 32) {
          EXPECT_FALSE(row.m_BlockType.empty());
        } else if (!symbolic) {
          // Non-symbolic resources must give the exact formatted address. In symbolic ones,
          // members other than type 128 only need to start with the block address and a comma.
          EXPECT_EQ(row.m_Address, tfs::FormatMemberAddress(block_address, row.m_Size, offset)) << "row " << row.m_ID;
        } else if (row.m_DataType != 128) {
          EXPECT_EQ(row.m_Address.rfind(block_address + ",", 0), 0u) << row.m_Address;
        }
      }
      if (row.m_ArrayDims > 0) array_ids.insert(row.m_ID);
      const auto found = bounds.find(row.m_ID);
      const std::size_t dims = found == bounds.end() ? 0 : found->second.size();
      // A member has exactly as many Bounds rows as ArrayDims, numbered from 1, each with LowBound
      // no greater than HighBound.
      EXPECT_EQ(dims, row.m_ArrayDims) << "row " << row.m_ID;
      for (std::size_t d = 0; d < dims; ++d) {
        EXPECT_EQ(found->second[d].m_Dimension, d + 1);
        EXPECT_LE(found->second[d].m_LowBound, found->second[d].m_HighBound);
      }
      // This row becomes a possible parent for the next one, with a fresh set for its children's
      // names.
      path.push_back(&row);
      sibling_names.emplace_back();
    }
    EXPECT_TRUE(deepest) << "no structure nests three deep";
    // Every Bounds row belongs to an array member.
    for (const auto& [boundsId, dimensions] : bounds) EXPECT_EQ(array_ids.count(boundsId), 1u) << boundsId;
  }
}

// Per resource, every code in kElementaryTypes appears both as a plain symbol and as a member.
// Members of type 32 appear; members of type 128 appear only in symbolic resources. Access takes
// each of 0 to 3, Visible 1 and 2, and ArrayDims 0 to 2. Names with apostrophes, UDT and DB block
// symbols, and a type-8 member with its own EUHi must all occur.
TEST_F(DataSetTest, EveryDataTypeAndKindOfValueAppears) {
  Open(Generate("types.ssd", kTinySpec));
  for (const tfs::store::ResourceRow& resource : Resources()) {
    const std::string& id = resource.m_ResourceID;
    const bool symbolic = resource.m_VextPath == "<Symbolic>";
    SCOPED_TRACE(id);
    std::set<int> symbol_types, member_types, access, visible, dims;
    bool apostrophe = false, structured_block = false, db_block = false, own_range = false;
    for (const tfs::store::TagListRow& row : Rows<tfs::CTagListRecordSet>(ResourceTable::kTagList, id)) {
      apostrophe = apostrophe || row.m_SymbolName.find('\'') != std::string::npos;
      structured_block = structured_block || (row.m_DataType == 32 && row.m_BlockType.rfind("UDT", 0) == 0);
      db_block = db_block || (row.m_DataType == 25 && row.m_BlockType.rfind("DB", 0) == 0);
      if (IsBlockSymbol(row)) continue;
      symbol_types.insert(row.m_DataType);
      access.insert(row.m_Access);
      visible.insert(row.m_Visible);
      EXPECT_FALSE(row.m_Address.empty());
      EXPECT_EQ(row.m_Updated, 1);
    }
    for (const tfs::store::StructureRow& row : Rows<tfs::CStructureRecordSet>(ResourceTable::kStructure, id)) {
      if (row.m_Level == 1) continue;
      member_types.insert(row.m_DataType);
      access.insert(row.m_Access);
      visible.insert(row.m_Visible);
      dims.insert(row.m_ArrayDims);
      // 3.4028234663852886e38 is the largest finite float. A type-8 member with any other EUHi has
      // a range of its own.
      own_range = own_range || (row.m_DataType == 8 && row.m_EUHi != 3.4028234663852886e38);
      apostrophe = apostrophe || row.m_SymbolName.find('\'') != std::string::npos;
      if (row.m_DataType == 128) {
        EXPECT_FALSE(row.m_Address.empty());
      }
    }
    for (int type : kElementaryTypes) {
      EXPECT_EQ(symbol_types.count(type), 1u) << "no plain symbol of type " << type;
      EXPECT_EQ(member_types.count(type), 1u) << "no member of type " << type;
    }
    EXPECT_EQ(member_types.count(32), 1u);
    EXPECT_EQ(member_types.count(128), symbolic ? 1u : 0u);
    EXPECT_EQ(access, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(visible, (std::set<int>{1, 2}));
    EXPECT_EQ(dims, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(apostrophe);
    EXPECT_TRUE(structured_block);
    EXPECT_TRUE(db_block);
    EXPECT_TRUE(own_range);
  }
}

// S, M and L must give about 10,000, 100,000 and 1,000,000 lookup entries, within 10 percent
// either way.
TEST(DataSetSpecTest, SizesGiveTheirNumberOfLookupEntries) {
  struct Case {
    const char* size;
    long low, high;
  };
  for (const Case& c : {Case{"S", 9'000, 11'000}, Case{"M", 90'000, 110'000}, Case{"L", 900'000, 1'100'000}}) {
    SCOPED_TRACE(c.size);
    const DataSetCounts counts = dataset::ExpectedCounts(dataset::SpecForSize(c.size));
    EXPECT_GE(counts.lookup_entries, c.low);
    EXPECT_LE(counts.lookup_entries, c.high);
  }
  const DataSetSpec large = dataset::SpecForSize("L");
  EXPECT_EQ(large.resources, 8);
  EXPECT_EQ(large.symbolic_resources, 4);
  EXPECT_EQ(large.symbols_per_resource, 20'000);
  EXPECT_EQ(large.blocks_per_resource, 100);
  EXPECT_EQ(large.members_per_block, 1'000);
}

// Size names are matched exactly and case-sensitively. ExpectedCounts refuses more symbolic
// resources than resources, and negative numbers of resources, symbols or members.
TEST(DataSetSpecTest, RejectsUnknownSizesAndImpossibleSpecs) {
  for (const char* size : {"", "s", "XL", "S "}) {
    EXPECT_THROW(dataset::SpecForSize(size), std::invalid_argument) << size;
  }
  for (const DataSetSpec& spec : {DataSetSpec{1, 2, 1, 1, 1, 0}, DataSetSpec{-1, 0, 1, 1, 1, 0},
                                  DataSetSpec{1, 0, -1, 1, 1, 0}, DataSetSpec{1, 0, 1, 1, -1, 0}}) {
    EXPECT_THROW(dataset::ExpectedCounts(spec), std::invalid_argument);
  }
}

// A second run into a file that already holds its resources throws.
TEST_F(DataSetTest, FailsOnAMissingFileAndOnResourcesThatExist) {
  EXPECT_THROW(dataset::GenerateTagFile(folder_.File("missing.ssd"), kTinySpec), tf::dao::DaoError);
  const std::string path = Generate("twice.ssd", {1, 0, 2, 1, 3, 1});
  EXPECT_THROW(dataset::GenerateTagFile(path, {1, 0, 2, 1, 3, 1}), std::exception);
}

TEST_F(DataSetTest, EmptyAndMemberlessSpecsWriteWhatTheySay) {
  // With no resources nothing is written. A resource with 2 blocks but no symbols or members gets
  // only the 2 level-1 Structure rows and no lookup entries.
  Open(Generate("empty.ssd", {0, 0, 5, 5, 5, 1}));
  EXPECT_TRUE(Resources().empty());
  EXPECT_EQ(counts_.lookup_entries, 0);
  Open(Generate("memberless.ssd", {1, 1, 0, 2, 0, 1}));
  EXPECT_EQ(Rows<tfs::CStructureRecordSet>(ResourceTable::kStructure, "PLC1").size(), 2u);
  EXPECT_EQ(counts_.lookup_entries, 0);
  EXPECT_EQ(dataset::ExpectedCounts({1, 1, 0, 2, 0, 1}).lookup_entries, 0);
}

}  // namespace
