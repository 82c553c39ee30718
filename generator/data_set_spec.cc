// The sizes and what a spec writes.
#include <stdexcept>
#include <string>

#include "generator/data_set.h"
#include "generator/member_tree.h"
#include "generator/resource_rows.h"

namespace dataset {

DataSetSpec SpecForSize(std::string_view size) {
  constexpr unsigned long long kSeed = 20251209;
  // Fields in order: resources, symbolic ones, plain symbols and blocks per resource, members per
  // block, seed. "S" gives 2 resources (1 symbolic), each with 2150 symbols and 3 blocks of 1000
  // members.
  if (size == "S") return {2, 1, 2150, 3, 1000, kSeed};
  if (size == "M") return {4, 2, 6000, 20, 1000, kSeed};
  if (size == "L") return {8, 4, 20000, 100, 1000, kSeed};
  throw std::invalid_argument("unknown data set size \"" + std::string(size) + "\" (expected S, M or L)");
}

DataSetCounts ExpectedCounts(const DataSetSpec& spec) {
  // Throws before any counting.
  detail::CheckSpec(spec);
  DataSetCounts counts;
  counts.resources = spec.resources;
  for (int r = 0; r < spec.resources; ++r) {
    // The plan is built per resource because BuildBlock needs it: symbolic resources get members
    // that others do not.
    const detail::ResourcePlan plan = detail::PlanResource(spec, r);
    counts.symbols += spec.symbols_per_resource;
    counts.lookup_entries += spec.symbols_per_resource;
    for (long b = 0; b < spec.blocks_per_resource; ++b) {
      // The tree's shape depends on the seed; building it is the one sure count.
      const detail::BlockRows rows = detail::BuildBlock(spec, plan, b, 1);
      counts.blocks += 1;
      // Minus the level-1 row, which is counted as a block.
      counts.members += static_cast<long>(rows.structure.size()) - 1;
      counts.lookup_entries += rows.elementary_members;
    }
  }
  return counts;
}

}  // namespace dataset
