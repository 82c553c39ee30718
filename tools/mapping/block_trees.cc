/*
 * Reads the member trees of a resource's blocks from its Structure and Bounds tables through two
 * TableRows cursors that stay open across calls. ReadTopLevelRows and FindTopLevelRow pick the
 * Level 1 row that starts a block. Read then walks forward from that row and rebuilds the nested
 * member lists with a stack of open lists. Each member's array bounds come from the Bounds cursor,
 * which only moves forward between seeks.
 */
#include "tools/mapping/block_trees.h"

#include <utility>

#include "tfplatform/dao/dao_error.h"

namespace mapping {
namespace {

// The positions follow the order of kStructureColumns, and TableRows reads values by position, so
// the two must change together.
enum StructureColumn { kId, kLevel, kSymbolName, kDataType, kBlockType, kSize, kOffset, kConnection };
constexpr const char* kStructureColumns =
    "[ID], [Level], [Symbol Name], [Data Type], [Block Type], [Size], [Offset], [Connection]";

// The positions follow the order of kBoundsColumns, by the same rule as the Structure columns.
enum BoundsColumn { kBoundsId, kDimension, kLowBound, kHighBound };
constexpr const char* kBoundsColumns = "[ID], [Dimension], [Low Bound], [High Bound]";

}  // namespace

// The query's columns are 0 ID, 1 Block Type and 2 Symbol Name. Rows arrive in ID order and are
// appended in that order, so each list stays sorted by ID.
TopLevelRows ReadTopLevelRows(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database,
                              const std::string& resource) {
  TopLevelRows found;
  TableRows rows(snapshot, database, "Structure " + resource, "[ID], [Block Type], [Symbol Name]", 0, "[Level] = 1");
  for (; !rows.AtEnd(); rows.Next()) {
    TopLevelRow row{rows.Integer(0), std::string(rows.Text(2))};
    const std::string_view block_type = rows.Text(1);
    // The map's std::less<> allows lookup by string_view, so a std::string is built only when a
    // Block Type is seen for the first time.
    auto at = found.find(block_type);
    if (at == found.end()) at = found.emplace(std::string(block_type), std::vector<TopLevelRow>()).first;
    at->second.push_back(std::move(row));
  }
  return found;
}

const TopLevelRow* FindTopLevelRow(const TopLevelRows& rows, const std::string& block_type,
                                   const std::string& tag_name) {
  const auto at = rows.find(block_type);
  if (at == rows.end() || at->second.empty()) return nullptr;
  for (const TopLevelRow& row : at->second) {
    if (row.symbol_name == tag_name) return &row;
  }
  // When no row of this Block Type has the tag name as its Symbol Name, the first row in ID order
  // stands for the block.
  return &at->second.front();
}

BlockTrees::BlockTrees(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database, const std::string& resource)
    : structure_(snapshot, database, "Structure " + resource, kStructureColumns, kId),
      bounds_(snapshot, database, "Bounds " + resource, kBoundsColumns, kBoundsId) {}

// Seek repositions both cursors. A top-level row that has vanished is an error, while a missing
// Bounds row is not.
void BlockTrees::Seek(std::int64_t top_id) {
  const std::string id = std::to_string(top_id);
  if (!structure_.FindFirst("[ID] = " + id)) {
    throw tf::dao::DaoError(tf::dao::ErrorNumber::kNoCurrentRecord,
                            "the table " + structure_.Table() + " lost its row ID = " + id + " while it was read");
  }
  // When no Bounds row has an ID at or after the top row's, bounds_left_ turns off dimension
  // reading until the next seek.
  bounds_left_ = bounds_.FindFirst("[ID] >= " + id);
}

void BlockTrees::ReadDimensions(std::int64_t id, std::vector<Dimension>& dimensions) {
  if (!bounds_left_) return;
  while (!bounds_.AtEnd() && bounds_.Integer(kBoundsId) < id) bounds_.Next();
  for (; !bounds_.AtEnd() && bounds_.Integer(kBoundsId) == id; bounds_.Next()) {
    dimensions.push_back({static_cast<int>(bounds_.Integer(kLowBound)), static_cast<int>(bounds_.Integer(kHighBound))});
  }
}

void BlockTrees::Read(std::int64_t top_id, BlockDescription& block) {
  // After a tree the walk stands on the row that ended it, which is the next
  // tree's top-level row when the blocks follow each other in the table.
  if (structure_.AtEnd() || structure_.Integer(kId) != top_id) Seek(top_id);
  // The size comes from the top-level row itself; the rows that follow give only the members.
  block.size = static_cast<int>(structure_.Integer(kSize));
  // The members are written over the ones the previous tree left, so that
  // trees of a like shape reuse their texts' and lists' room; each list is
  // cut to what was read when its last member is done.
  open_.clear();
  // The block's own list sits at level 1, so every row above Level 1 nests somewhere under it.
  open_.push_back({&block.members, 0, 1});
  auto close_last = [&] {
    open_.back().members->resize(open_.back().used);
    open_.pop_back();
  };
  for (structure_.Next(); !structure_.AtEnd(); structure_.Next()) {
    const std::int64_t level = structure_.Integer(kLevel);
    // The cursor is left on this row so that the next Read can start here without seeking.
    if (level <= 1) break;
    while (open_.back().level >= level) close_last();
    OpenList& list = open_.back();
    // An entry left over from an earlier tree is overwritten in place; a new entry is appended
    // only past the old length.
    MemberDescription& member =
        list.used < list.members->size() ? (*list.members)[list.used] : list.members->emplace_back();
    ++list.used;
    structure_.ReadText(kSymbolName, member.name);
    member.data_type = static_cast<int>(structure_.Integer(kDataType));
    member.offset = static_cast<int>(structure_.Integer(kOffset));
    member.size = static_cast<int>(structure_.Integer(kSize));
    structure_.ReadText(kBlockType, member.type_name);
    structure_.ReadText(kConnection, member.connection);
    member.dimensions.clear();
    ReadDimensions(structure_.Integer(kId), member.dimensions);
    // The member's own list opens at its level, so deeper rows that follow become its children.
    open_.push_back({&member.members, 0, level});
  }
  while (!open_.empty()) close_last();
}

}  // namespace mapping
