/*
 * Builds one fixed list of description items that reaches the edges of what the mapping files
 * hold. A first, default resource is followed by one symbol for each data type word, a block
 * symbol, symbols with empty texts and extreme doubles, the structured block from ValveBlock and a
 * block with a negative size. A second resource then has a block before its symbol, and a third
 * resource has no items at all. ValveBlock builds its members with Placed, which adds an offset
 * and a size to what Member sets.
 */
#include "tests/tools/mapping/sample_description.h"

#include <limits>
#include <string>

#include "tools/mapping/column_words.h"

namespace mapping {
namespace {

// The data type this sample gives to each member that has a type name or members of its own.
constexpr int kStruct = 32;

// Member leaves offset and size as they start, so they are set here.
MemberDescription Placed(std::string name, int data_type, int offset, int size) {
  MemberDescription member = mapping::Member(std::move(name), data_type);
  member.offset = offset;
  member.size = size;
  return member;
}

BlockDescription ValveBlock() {
  MemberDescription open = Placed("Open", 1, 0, 1);
  MemberDescription position = Placed("Position", 8, 32, 32);
  position.connection = "S1\\CP2";
  MemberDescription limits = Placed("Limits", 5, 64, 64);
  limits.dimensions = {{-32768, 32767}};
  MemberDescription grid = Placed("Grid", 5, 128, 160);
  grid.dimensions = {{0, 9}, {1, 4}};
  MemberDescription drive = Placed("Drive", kStruct, 288, 64);
  drive.type_name = "T_Drive";
  drive.members = {Placed("Speed", 4, 0, 16), Placed("Ventil_Öl", 1, 16, 1)};
  // Valve1's size of 352 ends exactly where Drive ends: offset 288 plus size 64.
  MemberDescription valve = Placed("Valve1", kStruct, 0, 352);
  valve.type_name = "T_Valve";
  valve.connection = "S1\\CP1";
  valve.members = {open, position, limits, grid, drive};
  // Spare starts at 352, right after Valve1, with size zero and an empty type name.
  MemberDescription empty = Placed("Spare", kStruct, 352, 0);
  empty.type_name = "";
  MemberDescription count = Placed("Count", 200, 352, 160);
  count.dimensions = {{0, 9}};
  count.type_name = "";
  count.connection = "";

  BlockDescription block;
  block.block_type = "DB1";
  block.tag_name = "Valves";
  block.size = 512;
  // The last member's offset of -1 and its size of the largest int probe the ends of the integer
  // fields.
  block.members = {valve, empty, count, Placed("温度", 8, -1, std::numeric_limits<int>::max())};
  return block;
}

}  // namespace

std::vector<DescriptionItem> SampleDescription() {
  std::vector<DescriptionItem> items;

  ResourceDescription plc;
  plc.name = "PLC1";
  plc.vext_path = "/programs/plc1.s7p";
  plc.dcom_address = "host1";
  plc.instance_name = "OPC1";
  plc.moniker = "a \"quoted\", comma'd\r\nmoniker\twith\x01 control";
  plc.version = "";
  plc.is_default = true;
  plc.connections = {{"S1\\CP1", true}, {"S1\\CP2", false}, {"Kanal, \"Ö\"", false}};
  items.emplace_back(plc);

  // Every data type by its name, with the other byte columns' words in turn.
  int index = 0;
  for (const ColumnWord& type : DataTypeWords()) {
    SymbolDescription symbol;
    symbol.name = "Sym_" + std::string(type.word);
    symbol.data_type = type.code;
    // Symbol n gets the address MW(2n): MW0, MW2, MW4. Each other column cycles through its words,
    // so if there were three source words, the fourth symbol would take the first one again.
    symbol.address = "MW" + std::to_string(2 * index);
    symbol.source = SourceWords()[index % SourceWords().size()].code;
    symbol.visible = VisibleWords()[index % VisibleWords().size()].code;
    symbol.access = AccessWords()[index % AccessWords().size()].code;
    // Index 3, for example, gives eu_hi 300 and eu_lo -1.5.
    symbol.eu_hi = 100.0 * index;
    symbol.eu_lo = -0.5 * index;
    items.emplace_back(symbol);
    ++index;
  }
  SymbolDescription valves;
  valves.name = "Valves";
  valves.data_type = 25;
  valves.address = "DB1";
  valves.block_type = "DB1";
  valves.connection = "S1\\CP1";
  valves.eu_hi = 0.1;
  valves.eu_lo = -1e300;
  items.emplace_back(valves);
  // Codes without a word, empty texts and the extremes of a double.
  SymbolDescription odd;
  odd.name = "Motor's \"odd\", one\nwith a line break";
  odd.data_type = 255;
  odd.address = "";
  odd.block_type = "";
  odd.source = 0;
  odd.connection = "";
  odd.visible = 0;
  odd.access = 0;
  // The largest finite double and the smallest positive subnormal one.
  odd.eu_hi = std::numeric_limits<double>::max();
  odd.eu_lo = std::numeric_limits<double>::denorm_min();
  items.emplace_back(odd);
  SymbolDescription zero;
  zero.name = "温度";
  zero.data_type = 0;
  // Negative zero and 1e21 check that the sign of zero and a large exponent come through.
  zero.eu_hi = -0.0;
  zero.eu_lo = 1e21;
  items.emplace_back(zero);
  items.emplace_back(ValveBlock());
  BlockDescription bare;
  bare.block_type = "DB2";
  bare.tag_name = "Bare";
  bare.size = -5;
  items.emplace_back(bare);

  // Blocks before symbols, no connections, every property null.
  ResourceDescription symbolic;
  symbolic.name = "Symbolic, 'quoted'";
  items.emplace_back(symbolic);
  BlockDescription db3;
  db3.block_type = "DB3";
  db3.tag_name = "Lone";
  // A, B and C are structures nested one inside the next, with D as the single leaf.
  db3.members = {Placed("A", kStruct, 0, 8)};
  db3.members[0].members = {Placed("B", kStruct, 0, 8)};
  db3.members[0].members[0].members = {Placed("C", kStruct, 0, 8)};
  db3.members[0].members[0].members[0].members = {Placed("D", 1, 0, 1)};
  items.emplace_back(db3);
  SymbolDescription last;
  last.name = "Last";
  last.data_type = 1;
  items.emplace_back(last);

  // A resource with nothing below it.
  ResourceDescription empty;
  empty.name = "Empty";
  empty.vext_path = "<Symbolic>";
  items.emplace_back(empty);
  return items;
}

}  // namespace mapping
