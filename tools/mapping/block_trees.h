// The member trees of a resource's blocks, read from its Structure and
// Bounds tables: both walked forward in ID order side by side, one block's
// tree held at a time. A block whose tree does not follow the one read
// before it costs one seek in each table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tfplatform/dao/database.h"
#include "tfplatform/dao/read_snapshot.h"
#include "tools/mapping/description.h"
#include "tools/mapping/table_rows.h"

namespace mapping {

// The Level 1 rows of a Structure table by their Block Type (byte for
// byte), each list in ID order.
struct TopLevelRow {
  std::int64_t id = 0;
  std::string symbol_name;
};
using TopLevelRows = std::map<std::string, std::vector<TopLevelRow>, std::less<>>;
TopLevelRows ReadTopLevelRows(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database,
                              const std::string& resource);

// The top-level row of the block with this Block Type and tag name: the one
// whose Symbol Name is the tag name, else the first; null when none.
const TopLevelRow* FindTopLevelRow(const TopLevelRows& rows, const std::string& block_type,
                                   const std::string& tag_name);

class BlockTrees {
 public:
  BlockTrees(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database, const std::string& resource);

  // Sets the block's size and members from the tree whose top-level row has
  // the ID `top_id`: the rows after it at Levels above 1, up to the next row
  // at Level 1 or below.
  void Read(std::int64_t top_id, BlockDescription& block);

 private:
  void Seek(std::int64_t top_id);
  void ReadDimensions(std::int64_t id, std::vector<Dimension>& dimensions);

  // A list of members still being read: the block's, or the members of a
  // member at `level`; `used` of its entries hold this tree's members.
  struct OpenList {
    std::vector<MemberDescription>* members;
    std::size_t used;
    std::int64_t level;
  };

  TableRows structure_;
  TableRows bounds_;
  std::vector<OpenList> open_;
  bool bounds_left_ = true;  // false once a seek found no Bounds row at or after its ID
};

}  // namespace mapping
