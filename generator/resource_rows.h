// The rows of one resource that do not belong to a block: its Resource row,
// its Connection rows and its plain symbols; and the column values that
// symbols and members choose alike.
#pragma once

#include <string>
#include <vector>

#include "generator/data_set.h"
#include "generator/random.h"
#include "store/connection_record_set.h"
#include "store/resource_record_set.h"
#include "store/tag_list_record_set.h"

namespace dataset::detail {

// Kinds of parts, for PartSeed.
enum PartKind : std::uint64_t { kResourcePart = 1, kSymbolPart = 2, kBlockPart = 3 };

struct ResourcePlan {
  int index = 0;   // from 0
  std::string id;  // "PLC1" for index 0
  bool symbolic = false;
  std::string default_connection;  // "S1\CP1"
  std::string other_connection;    // "S1\CP2"
};

// Throws std::invalid_argument for negative counts or more symbolic resources
// than resources.
void CheckSpec(const DataSetSpec& spec);

ResourcePlan PlanResource(const DataSetSpec& spec, int index);

tfs::store::ResourceRow ResourceRowOf(const DataSetSpec& spec, const ResourcePlan& plan);
// The default connection first.
std::vector<tfs::store::ConnectionRow> ConnectionRowsOf(const ResourcePlan& plan);
// The plain symbol `index` (from 0) of the resource.
tfs::store::TagListRow PlainSymbolRow(const DataSetSpec& spec, const ResourcePlan& plan, long index);

// Column values shared by Tag List and Structure rows.
struct RowAttributes {
  BYTE access = 3;   // mostly 1 to 3, sometimes 0
  BYTE visible = 2;  // mostly 2, some 1
  double eu_lo = 0.0;
  double eu_hi = 0.0;
};
RowAttributes ChooseAttributes(SplitMix64& random, BYTE data_type);
// A fixed date (days since 30 December 1899) near the end of 2025, to the second.
DATE ChooseTimeStamp(const DataSetSpec& spec, SplitMix64& random);
// A STRING's Size: a declared length of 8, 16, 32, 80 or 254, plus 2.
LONG ChooseStringSize(SplitMix64& random);

}  // namespace dataset::detail
