// The rows of one block: its block symbol, its Block row, and its tree in
// the Structure table with the Bounds rows of its arrays.
#pragma once

#include <vector>

#include "generator/data_set.h"
#include "generator/resource_rows.h"
#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"

namespace dataset::detail {

// The deepest level a member takes; structured members sit at levels 2 and 3.
inline constexpr LONG kDeepestLevel = 4;

struct BlockRows {
  tfs::store::TagListRow symbol;  // Data Type 25 or 32
  tfs::store::BlockRow block;
  // In tree order with consecutive IDs: the level-1 row, then exactly
  // membersPerBlock members, each structured member followed by its own.
  std::vector<tfs::store::StructureRow> structure;
  std::vector<tfs::store::BoundsRow> bounds;  // one per dimension, Dimension from 1
  long elementary_members = 0;                // members that are not structured (each a lookup entry)
};

// Block `blockIndex` (from 0) of the resource, its level-1 row at `firstId`.
// The block's first member is a structured member holding a structured
// member (when membersPerBlock allows), so that every block nests three deep.
BlockRows BuildBlock(const DataSetSpec& spec, const ResourcePlan& plan, long block_index, LONG first_id);

}  // namespace dataset::detail
