// The Lookup Table entries of the members of a resource's block symbols, read
// in one forward walk of the resource's Structure table per block. The walks
// read inside the generation's write, which holds the lock (see
// store::RowReader).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "namespace/lookup_entry_writer.h"
#include "store/bounds_record_set.h"
#include "store/row_reader.h"
#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/write_transaction.h"

namespace tfs::lookup_table {

// The element counts of array members, from the resource's Bounds table.
// Array members are met in ascending ID within a block and their bounds rows
// lie in (ID, Dimension) order, so the cursor usually stands on the next
// member's rows already; only a jump (another block) searches by ID.
class ArrayBoundsReader {
 public:
  ArrayBoundsReader(const tf::dao::WriteTransaction& write, tf::dao::Database* database, std::string_view resource_id);

  // The product over the bounds rows of `id` of High - Low + 1 (1 without
  // rows). Raises as the engine does.
  std::int64_t ElementCount(LONG id);

 private:
  const tf::dao::WriteTransaction& write_;
  tf::dao::Database* database_;
  // Opened at the first array member.
  std::unique_ptr<store::RowReader<store::BoundsRow>> bounds_;
  store::BoundsRow row_;  // the row bounds_ stands on
  std::string source_;
  std::string filter_;
  std::vector<SHORT> low_;
  std::vector<SHORT> high_;
};

class BlockExpander {
 public:
  // Opens the walk of the resource's Structure table inside `write`. Raises
  // as the engine does (a missing table, say).
  BlockExpander(const tf::dao::WriteTransaction& write, tf::dao::Database* database, const ResourceContext& context,
                LookupEntryWriter& writer);

  // Writes the entries of the elementary members of block symbol `block` (a
  // Tag List row of Data Type 25 or 32). A block whose level-1 row is missing
  // writes nothing; every block searches its own level-1 row, so such a block
  // leaves the walk of later blocks as it would have been. Raises as the
  // engine does.
  void Expand(const store::TagListRow& block);

 private:
  // The entry of the elementary member the cursor stands on, whose enclosing
  // structured members lie `runningOffset` bits into the block.
  void WriteMember(std::string_view block_address, std::int64_t running_offset);

  const ResourceContext& context_;
  LookupEntryWriter& writer_;
  store::RowReader<store::StructureRow> structure_;
  store::StructureRow member_;  // the row structure_ stands on
  ArrayBoundsReader bounds_;
  std::string filter_;
  std::string path_;               // res\block\structured members...
  std::vector<std::size_t> cuts_;  // the length of path_ before each structured member was appended
  std::vector<LONG> offsets_;      // the Offset of each structured member on the path
  std::string member_name_;
};

}  // namespace tfs::lookup_table
