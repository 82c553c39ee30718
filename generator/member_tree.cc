#include "generator/member_tree.h"

#include <algorithm>
#include <string>

#include "generator/elementary_types.h"
#include "generator/names.h"
#include "store/data_types.h"
#include "store/member_address.h"

namespace dataset::detail {

namespace {

constexpr LONG kWordBits = 16;
// How often a structured member is chosen at level 2 and at level 3, in
// percent, and how many rows its subtree takes at most.
constexpr long kStructPercentLevel2 = 4;
constexpr long kStructPercentLevel3 = 15;
constexpr long kMaxSubtreeLevel2 = 14;
constexpr long kMaxSubtreeLevel3 = 6;

LONG AlignUp(LONG bits, LONG alignment) { return (bits + alignment - 1) / alignment * alignment; }

class TreeBuilder {
 public:
  TreeBuilder(const DataSetSpec& spec, const ResourcePlan& plan, long block_index, std::string block_address,
              BlockRows& out, LONG next_id)
      : plan_(plan),
        random_(PartSeed(spec.seed, kBlockPart, static_cast<std::uint64_t>(plan.index),
                         static_cast<std::uint64_t>(block_index))),
        type_rotation_(block_index * 7 + plan.index),
        block_address_(std::move(block_address)),
        out_(out),
        next_id_(next_id) {}

  SplitMix64& Random() { return random_; }

  // Appends exactly `budget` rows as the members of a container at `level`
  // whose first bit lies at `base` inside the block; answers the bits its
  // members take. `nest` makes the first member a structured one that nests
  // again, where the budget allows.
  LONG FillContainer(LONG level, long budget, LONG base, bool nest) {
    LONG cursor = 0;
    long place = 0;
    while (budget > 0) {
      ++place;
      const bool forced = nest && place == 1;
      const long percent = level == 2 ? kStructPercentLevel2 : kStructPercentLevel3;
      const bool structured = level < kDeepestLevel && budget >= 2 && (forced || random_.Percent(percent));
      if (!structured) {
        cursor = AddElementary(level, place, base, cursor);
        --budget;
        continue;
      }
      const long most = level == 2 ? kMaxSubtreeLevel2 : kMaxSubtreeLevel3;
      long children = 1 + random_.Below(most);
      // A nesting structure needs its own row, a structure inside and a member there.
      if (forced && level == 2) children = std::max(children, 3L);
      children = std::min(children, budget - 1);
      cursor = AddStruct(level, place, children, base, cursor, forced && level == 2 && children >= 2);
      budget -= 1 + children;
    }
    return cursor;
  }

 private:
  tfs::store::StructureRow& NewRow(LONG level, std::string name) {
    tfs::store::StructureRow& row = out_.structure.emplace_back();
    row.m_ID = next_id_++;
    row.m_Level = level;
    row.m_SymbolName = std::move(name);
    row.m_Connection = plan_.default_connection;
    row.m_Updated = 1;
    return row;
  }

  void Attribute(tfs::store::StructureRow& row) {
    const RowAttributes attributes = ChooseAttributes(random_, row.m_DataType);
    row.m_Access = attributes.access;
    row.m_Visible = attributes.visible;
    row.m_EUHi = attributes.eu_hi;
    row.m_EULo = attributes.eu_lo;
  }

  // Adds the Bounds rows of `dims` dimensions to the row at `index`; answers
  // the element count.
  LONG AddBounds(std::size_t index, int dims) {
    tfs::store::StructureRow& row = out_.structure[index];
    row.m_ArrayDims = static_cast<BYTE>(dims);
    LONG elements = 1;
    for (int dimension = 1; dimension <= dims; ++dimension) {
      tfs::store::BoundsRow bounds;
      bounds.m_ID = row.m_ID;
      bounds.m_Dimension = static_cast<BYTE>(dimension);
      if (dims == 1) {
        bounds.m_LowBound = static_cast<SHORT>(random_.Below(2));
        bounds.m_HighBound = static_cast<SHORT>(bounds.m_LowBound + 1 + random_.Below(15));
      } else {
        bounds.m_LowBound = static_cast<SHORT>(dimension - 1);
        bounds.m_HighBound = static_cast<SHORT>(bounds.m_LowBound + 1 + random_.Below(3));
      }
      elements *= bounds.m_HighBound - bounds.m_LowBound + 1;
      out_.bounds.push_back(bounds);
    }
    return elements;
  }

  LONG AddStruct(LONG level, long place, long children, LONG base, LONG cursor, bool nest) {
    const std::size_t index = out_.structure.size();
    const LONG offset = AlignUp(cursor, kWordBits);
    {
      tfs::store::StructureRow& row = NewRow(level, MemberName(random_, place));
      row.m_DataType = kTypeStruct;
      row.m_BlockType = "UDT" + std::to_string(1 + random_.Below(40));
      row.m_Offset = offset;
      row.m_Address = plan_.symbolic ? std::string(tfs::kNoAddress)
                                     : tfs::FormatStructuredMemberAddress(block_address_, base + offset);
      Attribute(row);
    }
    // Arrays of structures are not expanded into elements; their members count once.
    const LONG elements = random_.Percent(10) ? AddBounds(index, 1) : 1;
    const LONG content = FillContainer(level + 1, children, base + offset, nest);
    const LONG size = AlignUp(std::max(content, kWordBits), kWordBits);
    out_.structure[index].m_Size = size;
    return offset + size * elements;
  }

  LONG AddElementary(LONG level, long place, LONG base, LONG cursor) {
    const long serial = out_.elementary_members++;
    const auto types = ElementaryTypes();
    ElementaryType type = types[static_cast<std::size_t>((serial + type_rotation_) % static_cast<long>(types.size()))];
    // Members that stand for a symbol have no address rule in a controller
    // program's resource, so only symbolic resources get them.
    if (plan_.symbolic && serial % 23 == 11) type = {kTypeSymbol, kWordBits};
    const LONG size = type.code == kTypeString ? ChooseStringSize(random_) : type.size;

    const std::size_t index = out_.structure.size();
    {
      tfs::store::StructureRow& row = NewRow(level, MemberName(random_, place, serial == 0));
      row.m_DataType = type.code;
      row.m_Size = size;
      Attribute(row);
    }
    LONG elements = 1;
    if (type.code != kTypeSymbol) {
      if (serial % 20 == 5) elements = AddBounds(index, 1);
      if (serial % 50 == 13) elements = AddBounds(index, 2);
    }
    const LONG alignment = elements > 1 ? kWordBits : AlignmentBits(type.code, size);
    const LONG offset = AlignUp(cursor, alignment);
    tfs::store::StructureRow& row = out_.structure[index];
    row.m_Offset = offset;
    if (type.code == kTypeSymbol) {
      row.m_Address = "MW" + std::to_string(2 * random_.Below(4096));
    } else if (plan_.symbolic) {
      row.m_Address = SymbolicAddress(block_address_, type.code, size, base + offset);
    } else {
      row.m_Address = ProgramAddress(block_address_, size, base + offset);
    }
    return offset + StorageBits(type.code, size) * elements;
  }

  const ResourcePlan& plan_;
  SplitMix64 random_;
  long type_rotation_;
  std::string block_address_;
  BlockRows& out_;
  LONG next_id_;
};

}  // namespace

BlockRows BuildBlock(const DataSetSpec& spec, const ResourcePlan& plan, long block_index, LONG first_id) {
  BlockRows rows;
  const long number = 10 + block_index;
  const std::string address = "DB" + std::to_string(number);
  // Every fifth block symbol is a structured symbol of a type of its own; its
  // members are addressed through its Address.
  const bool structured = block_index % 5 == 4;
  const std::string block_type = (structured ? "UDT" : "DB") + std::to_string(number);

  TreeBuilder builder(spec, plan, block_index, address, rows, first_id + 1);
  SplitMix64& random = builder.Random();
  const DATE time_stamp = ChooseTimeStamp(spec, random);

  tfs::store::TagListRow& symbol = rows.symbol;
  symbol.m_SymbolName = BlockSymbolName(random, number, block_index == 0);
  symbol.m_DataType = structured ? kTypeStruct : static_cast<BYTE>(tfs::kDataTypeDb);
  symbol.m_BlockType = block_type;
  symbol.m_Address = address;
  symbol.m_Source = 1;
  symbol.m_TimeStamp = time_stamp;
  symbol.m_Connection = plan.default_connection;
  symbol.m_Access = 3;
  symbol.m_Visible = 2;
  symbol.m_Updated = 1;

  rows.block.m_BlockType = block_type;
  rows.block.m_SymbolName = symbol.m_SymbolName;
  rows.block.m_TimeStamp = time_stamp;

  rows.structure.reserve(static_cast<std::size_t>(spec.members_per_block) + 1);
  {
    tfs::store::StructureRow& top = rows.structure.emplace_back();
    top.m_ID = first_id;
    top.m_Level = 1;
    top.m_SymbolName = symbol.m_SymbolName;
    top.m_DataType = kTypeBlock;
    top.m_BlockType = block_type;
    top.m_Address = tfs::kNoAddress;
    top.m_Connection = tfs::kNoAddress;
    top.m_Access = 3;
    top.m_Visible = 2;
    top.m_Updated = 1;
  }
  const LONG bits = builder.FillContainer(2, spec.members_per_block, 0, true);
  rows.structure.front().m_Size = AlignUp(bits, kWordBits) / 8;  // the block's size in bytes
  return rows;
}

}  // namespace dataset::detail
