/*
 * Derives each resource's rows from the data set's seed alone. PlanResource fixes names and
 * connections from the index. Each row builder seeds its own SplitMix64 through PartSeed for its
 * part, so rows come out the same whatever order they are built in. The Choose helpers draw from
 * the caller's generator, so the order of draws inside a builder decides every later value, and
 * reordering them changes the data set for a seed.
 */
#include "generator/resource_rows.h"

#include <array>
#include <stdexcept>

#include "generator/elementary_types.h"
#include "generator/names.h"
#include "store/data_types.h"

namespace dataset::detail {

namespace {

// 9 December 2025.
constexpr double kBaseDate = 46000.0;
// Turns a second of the day into a fraction of a DATE day.
constexpr double kSecondsPerDay = 86400.0;

// Plain symbols live in data blocks of their own, 100 symbols a block, 256
// bytes each (enough for the longest STRING).
constexpr long kSymbolsPerDataBlock = 100;
// Offsets are in bits: symbol 105 lands in DB1001 at 5 × 2048 = 10240.
constexpr LONG kSymbolSlotBits = 256 * 8;
constexpr long kFirstSymbolDataBlock = 1000;

}  // namespace

// Runs before anything is written; zero counts are allowed.
void CheckSpec(const DataSetSpec& spec) {
  if (spec.resources < 0 || spec.symbolic_resources < 0 || spec.symbolic_resources > spec.resources ||
      spec.symbols_per_resource < 0 || spec.blocks_per_resource < 0 || spec.members_per_block < 0) {
    throw std::invalid_argument("a data set needs counts of 0 or more and no more symbolic resources than resources");
  }
}

ResourcePlan PlanResource(const DataSetSpec& spec, int index) {
  ResourcePlan plan;
  const std::string number = std::to_string(index + 1);
  plan.index = index;
  plan.id = "PLC" + number;
  // The first symbolic_resources indexes are symbolic: with 2, indexes 0 and 1.
  plan.symbolic = index < spec.symbolic_resources;
  plan.default_connection = "S" + number + "\\CP1";
  plan.other_connection = "S" + number + "\\CP2";
  return plan;
}

tfs::store::ResourceRow ResourceRowOf(const DataSetSpec& spec, const ResourcePlan& plan) {
  SplitMix64 random(PartSeed(spec.seed, kResourcePart, plan.index, 0));
  const std::string number = std::to_string(plan.index + 1);
  tfs::store::ResourceRow row;
  row.m_ResourceID = plan.id;
  row.m_VextPath = plan.symbolic ? "<Symbolic>" : "/programs/plc" + number + ".s7p";
  row.m_DCOMAddress = "plc" + number + ".plant.local";
  row.m_TimeStamp = ChooseTimeStamp(spec, random);
  row.m_InstanceName = "PLC" + number + "_Runtime";
  row.m_Moniker = "@HOST:" + row.m_DCOMAddress + "!@Running:" + row.m_InstanceName + "!variables";
  row.m_Version = "Tessaro Net 1.0";
  // Only the first resource is marked default.
  row.m_DefaultResource = plan.index == 0 ? "True" : "False";
  row.m_DirtyFlag = "False";
  return row;
}

std::vector<tfs::store::ConnectionRow> ConnectionRowsOf(const ResourcePlan& plan) {
  return {{plan.default_connection, "True"}, {plan.other_connection, "False"}};
}

tfs::store::TagListRow PlainSymbolRow(const DataSetSpec& spec, const ResourcePlan& plan, long index) {
  SplitMix64 random(PartSeed(spec.seed, kSymbolPart, plan.index, index));
  const auto types = ElementaryTypes();
  // Cycling through the types puts each in every run of 16 symbols.
  const ElementaryType type = types[static_cast<std::size_t>((index + plan.index) % static_cast<long>(types.size()))];
  // Only a STRING draws a size here, which shifts every later draw for that symbol.
  const LONG size = type.code == kTypeString ? ChooseStringSize(random) : type.size;

  tfs::store::TagListRow row;
  // Only symbol 0 gets the apostrophe word.
  row.m_SymbolName = PlainSymbolName(random, index, index == 0);
  row.m_DataType = type.code;
  const std::string block = "DB" + std::to_string(kFirstSymbolDataBlock + index / kSymbolsPerDataBlock);
  LONG offset = static_cast<LONG>(index % kSymbolsPerDataBlock) * kSymbolSlotBits;
  // A BOOL also gets a bit from 0 to 7 inside its slot.
  if (type.code == kTypeBool) offset += static_cast<LONG>(random.Below(8));
  row.m_Address = plan.symbolic ? SymbolicAddress(block, type.code, size, offset) : ProgramAddress(block, size, offset);
  const long source = random.Below(100);
  // Draw 0–89 gives 1, 90–94 gives 2, 95–99 gives 3.
  row.m_Source = source < 90 ? 1 : (source < 95 ? 2 : 3);
  row.m_TimeStamp = ChooseTimeStamp(spec, random);
  row.m_Connection = random.Percent(10) ? plan.other_connection : plan.default_connection;
  const RowAttributes attributes = ChooseAttributes(random, type.code);
  row.m_Access = attributes.access;
  row.m_Visible = attributes.visible;
  row.m_EUHi = attributes.eu_hi;
  row.m_EULo = attributes.eu_lo;
  row.m_Updated = 1;
  return row;
}

RowAttributes ChooseAttributes(SplitMix64& random, BYTE data_type) {
  RowAttributes attributes;
  const long access = random.Below(100);
  // Draw 0–1 gives 0, 2–19 gives 1, 20–49 gives 2, 50–99 gives 3.
  attributes.access = access < 2 ? 0 : (access < 20 ? 1 : (access < 50 ? 2 : 3));
  attributes.visible = random.Percent(10) ? 1 : 2;
  attributes.eu_lo = tfs::DefaultEuLow(data_type);
  attributes.eu_hi = tfs::DefaultEuHigh(data_type);
  // Some numbers carry a range of their own (whole numbers, printed alike everywhere).
  const bool numeric = data_type == 4 || data_type == 5 || data_type == 7 || data_type == 8;
  if (numeric && random.Percent(30)) {
    // The 50% draw comes first, and Below(10) is drawn only on the other branch. Below(10) = 3
    // gives -40, so the low end runs from -10 to -100 in tens and the high end from 10 to 1000.
    attributes.eu_lo = random.Percent(50) ? 0.0 : -10.0 * static_cast<double>(1 + random.Below(10));
    attributes.eu_hi = 10.0 * static_cast<double>(1 + random.Below(100));
  }
  return attributes;
}

DATE ChooseTimeStamp(const DataSetSpec& spec, SplitMix64& random) {
  // Every timestamp of one seed falls on the same day; a draw of 43200 adds half a day.
  const double day = kBaseDate + static_cast<double>(spec.seed % 365);
  return day + static_cast<double>(random.Below(86400)) / kSecondsPerDay;
}

LONG ChooseStringSize(SplitMix64& random) {
  static constexpr std::array<LONG, 5> kLengths = {8, 16, 32, 80, 254};
  // A declared length of 80 gives Size 82.
  return kLengths[static_cast<std::size_t>(random.Below(kLengths.size()))] + 2;
}

}  // namespace dataset::detail
