// The blocks of one resource in a mapping run, written through its blocks
// collection (ITFBlocks2) and each block's interface (ITFInterface2). A block
// the file already holds as the input describes it is left as it is, so that
// what the appends cannot write (a member's address, access rights,
// visibility, engineering range) stays; any other block is written whole.
#pragma once

#include <optional>
#include <string>

#include "tfplatform/com/com_ptr.h"
#include "tfserver/tfserver.h"
#include "tools/mapping/description.h"
#include "tools/tagfile/mapping_summary.h"

namespace tagfile {

class BlockMapper {
 public:
  BlockMapper(tf::ComPtr<ITFBlocks2> blocks, std::string resource, DATE run_stamp, ITFEngineer2* server);

  // `prior`: the block as the file held it before the run, if it did.
  // Throws an InputError for a tree the appends cannot write, a ToolError for
  // a call that fails.
  void Write(const mapping::BlockDescription& block, const std::optional<mapping::BlockDescription>& prior,
             const mapping::InputPlace& place, MappingSummary& summary);
  void Delete(const std::string& block_type);

 private:
  void Add(const mapping::BlockDescription& block, const mapping::InputPlace& place, MappingSummary& summary);
  void AddMembers(ITFInterface2* container, const std::vector<mapping::MemberDescription>& members, LONG level,
                  const std::string& path, const mapping::InputPlace& place, MappingSummary& summary);

  tf::ComPtr<ITFBlocks2> blocks_;
  std::string resource_;
  DATE run_stamp_;
  ITFEngineer2* server_;
};

}  // namespace tagfile
