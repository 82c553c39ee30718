// add_terminal_vs_row_commit: appending the members of blocks through the
// blocks' interfaces (AddTerminal, and AddStruct for structures, whose own
// members go through the container it hands out), each call an operation of
// its own, against plain SQLite inserting the same Structure and Bounds rows,
// one commit per member. Adding the blocks themselves is not timed.
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engineering_data.h"
#include "bench/name_space_data.h"
#include "bench/raw_sqlite.h"
#include "bench/resource_figures.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/tfserver.h"

namespace bench {
namespace {

// Every block gets the same 1000 members; with 16 bytes each, a block is declared 16,000 bytes
// long.
constexpr long kMembersPerBlock = 1000;
// A member's offset is place * 16, e.g. 48 for place 3, so members never overlap.
constexpr LONG kMemberSize = 16;
constexpr const char* kConnection = "PN1";
constexpr DATE kTimeStamp = 46372.5;
// Chosen by place % 8, so place 1 gets TYPE_BYTE; structures replace it with TYPE_STRUCT.
constexpr std::array<LONG, 8> kTypes = {TYPE_BOOL,  TYPE_BYTE, TYPE_WORD, TYPE_INT,
                                        TYPE_DWORD, TYPE_DINT, TYPE_REAL, TYPE_STRING};

// One member as both sides write it. Cycles of ten: a structure at level 2
// with three members and a nested structure at level 3, whose two members are
// at level 4, then three members at level 2; every 20th member is an array
// of one dimension, every 50th one of two.
struct Member {
  std::string name;
  // Level 2 sits directly under the block, whose own row the floor side writes at level 1.
  LONG level = 2;
  LONG offset = 0;
  LONG size = kMemberSize;
  bool structure = false;
  LONG data_type = 0;     // TYPE_STRUCT for a structure
  std::string type_name;  // a structure's type
  // Each pair is one dimension's low and high bound, in order.
  std::vector<std::pair<LONG, LONG>> dimensions;
};

// Example: place 15 has 15 % 10 = 5, so it becomes the level-3 structure "T0015" of type UDT2,
// size 32 and offset 240. Place 28 has 28 % 10 = 8 and 28 % 20 = 8, so it is the level-2 array
// "A0028" with bounds 0..9.
Member MemberAt(long place) {
  Member member;
  const char* prefix = "V";
  member.offset = static_cast<LONG>(place * kMemberSize);
  member.data_type = kTypes[static_cast<std::size_t>(place) % kTypes.size()];
  // Remainder 9 falls through to default, giving a plain level-2 member with prefix "V".
  switch (place % 10) {
    case 1:
      prefix = "S";
      member.structure = true;
      member.type_name = "UDT1";
      member.size = 64;
      break;
    case 2:
    case 3:
    case 4:
      member.level = 3;
      prefix = "F";
      break;
    case 5:
      member.level = 3;
      prefix = "T";
      member.structure = true;
      member.type_name = "UDT2";
      member.size = 32;
      break;
    case 6:
    case 7:
      member.level = 4;
      prefix = "G";
      break;
    case 8:
      prefix = "A";
      break;
    case 0:
      prefix = "W";
      break;
    default:
      break;
  }
  // Applied after the switch, overriding the type picked from kTypes.
  if (member.structure) member.data_type = TYPE_STRUCT;
  // Places with place % 20 == 8 and places with place % 50 == 0 never coincide, since the first
  // are 8 or 28 mod 40, so the second assignment never replaces the first.
  if (place % 20 == 8) member.dimensions = {{0, 9}};
  if (place % 50 == 0) member.dimensions = {{0, 9}, {1, 3}};
  // Prefix plus at least four digits; the largest place, 1000, gives "W1000", well inside 16
  // bytes.
  char name[16];
  std::snprintf(name, sizeof name, "%s%04ld", prefix, place);
  member.name = name;
  return member;
}

// Block b is named "DB" followed by b, and that name is also passed as its type.
std::string BlockName(long block) { return "DB" + std::to_string(block); }

// A member's dimensions as the append operations take them.
tf::Variant DimensionsVariant(const Member& member) {
  // A member without dimensions passes a default-constructed Variant.
  if (member.dimensions.empty()) return tf::Variant();
  // One row per dimension and two columns, indexed as (dimension, j) below. Place 50 gives a 2 by
  // 2 array holding {0,9} and {1,3}.
  tf::SafeArray array = tf::SafeArray::Create2D(VT_I4, 0, static_cast<ULONG>(member.dimensions.size()), 0, 2);
  for (std::size_t i = 0; i < member.dimensions.size(); ++i) {
    LONG bounds[2] = {member.dimensions[i].first, member.dimensions[i].second};
    for (LONG j = 0; j < 2; ++j) {
      LONG indices[2] = {static_cast<LONG>(i), j};
      // Column 0 receives the low bound and column 1 the high bound.
      Check(SafeArrayPutElement(array.Get(), indices, &bounds[j]), "SafeArrayPutElement");
    }
  }
  return tf::Variant(std::move(array));
}

// What the engine side passes, made before the clock runs.
struct Call {
  // Built before the clock runs, so no conversion is timed; non-structures carry an empty type
  // name.
  tf::Bstr name;
  tf::Bstr type_name;
  tf::Variant dimensions;
};

// For each block, Add and fetching the interface are untimed; only the member calls are timed, and
// the per-block times are summed.
double EngineSide(const RunSettings& settings, long blocks, const std::vector<Member>& members) {
  const std::filesystem::path file = FreshEmptyTagFile(settings, "add-terminal-engine");
  OpenServer server(file);
  tf::ComPtr<ITFBlocks2> collection;
  Check(ResourceNamed(server.Engineer(), kEmptyResource)->get_Blocks(collection.Put()), "get_Blocks");
  std::vector<Call> calls;
  for (const Member& member : members) {
    calls.push_back({tf::Bstr::FromUtf8(member.name), tf::Bstr::FromUtf8(member.type_name), DimensionsVariant(member)});
  }
  const tf::Bstr connection = tf::Bstr::FromUtf8(kConnection);
  double seconds = 0.0;
  for (long b = 1; b <= blocks; ++b) {
    const tf::Bstr block_name = tf::Bstr::FromUtf8(BlockName(b));
    tf::ComPtr<ITFBlock2> block;
    // The block name is passed twice, along with the full declared size of 16,000 bytes.
    Check(collection->Add(block_name.Get(), kTimeStamp, block_name.Get(), kMembersPerBlock * kMemberSize, block.Put()),
          "ITFBlocks2::Add");
    // containers[level]: where the members of that level go.
    std::array<tf::ComPtr<ITFInterface2>, 5> containers;
    // Slot 2 is the block's interface. Each AddStruct writes the container it hands out into slot
    // level+1, so place 1 fills slot 3 before places 2 to 4 use it, and place 5 fills slot 4
    // before places 6 and 7 use it. Slots 0 and 1 stay unused.
    Check(block->get_Interface(containers[2].Put()), "ITFBlock2::get_Interface");
    // A new stopwatch for each block keeps the untimed block setup out of the total.
    Stopwatch watch;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const Member& member = members[i];
      ITFInterface2* container = containers[static_cast<std::size_t>(member.level)].Get();
      if (member.structure) {
        Check(container->AddStruct(calls[i].name.Get(), member.level, member.offset, member.size,
                                   calls[i].type_name.Get(), connection.Get(), *calls[i].dimensions,
                                   containers[static_cast<std::size_t>(member.level) + 1].Put()),
              "ITFInterface2::AddStruct");
      } else {
        Check(container->AddTerminal(calls[i].name.Get(), member.level, member.offset, member.size,
                                     static_cast<DataTypeConstants>(member.data_type), connection.Get(),
                                     *calls[i].dimensions),
              "ITFInterface2::AddTerminal");
      }
    }
    seconds += watch.Seconds();
  }
  return seconds;
}

// Mirrors the engine side in plain SQLite. For each block, the Block row and the block's level-1
// Structure row are written untimed. Then each member's Structure row and Bounds rows are written
// in a transaction of their own.
double FloorSide(const RunSettings& settings, long blocks, const std::vector<Member>& members) {
  const std::filesystem::path file = FreshEmptyTagFile(settings, "add-terminal-floor");
  const std::string structure_table = tfs::store::TableName(tfs::store::ResourceTable::kStructure, kEmptyResource);
  const std::string bounds_table = tfs::store::TableName(tfs::store::ResourceTable::kBounds, kEmptyResource);
  const std::string block_table = tfs::store::TableName(tfs::store::ResourceTable::kBlock, kEmptyResource);
  const tf::dao::TableDefInfo layout = tfs::CStructureRecordSet::Layout(structure_table);
  // bind_row binds exactly 15 positional parameters, so any other column count would misplace
  // values.
  if (layout.fields.size() != 15) throw std::runtime_error("the Structure layout changed");
  RawDatabase raw(file.string());
  RawStatement insert(raw.get(), InsertEveryColumnSql(layout));
  RawStatement bounds(raw.get(), "INSERT INTO " + Quoted(bounds_table) +
                                     " (\"ID\", \"Dimension\", \"Low Bound\", \"High Bound\") VALUES (?, ?, ?, ?)");
  RawStatement block_row(raw.get(), "INSERT INTO " + Quoted(block_table) +
                                        " (\"Block Type\", \"Symbol Name\", \"Time Stamp\") VALUES (?, ?, ?)");
  RawStatement begin(raw.get(), "BEGIN");
  RawStatement commit(raw.get(), "COMMIT");
  // IDs run on across blocks, so each block's top row follows the previous block's last member:
  // block b's top row gets ID (b-1)*1001.
  std::int64_t next_id = 0;
  // Fills the 15 columns in layout order. The ninth column gets an empty string, and `updated`
  // separates the block's own row (0) from members (1).
  const auto bind_row = [&](const Member& member, std::int64_t row_id, const char* connection, BYTE updated) {
    int i = 1;
    insert.Bind(i++, row_id);
    insert.Bind(i++, std::int64_t{member.level});
    insert.Bind(i++, std::string_view(member.name));
    insert.Bind(i++, std::int64_t{member.data_type});
    insert.Bind(i++, std::string_view(member.type_name));
    insert.Bind(i++, std::int64_t{member.size});
    insert.Bind(i++, std::int64_t{member.offset});
    // The number of dimensions, e.g. 2 for place 50.
    insert.Bind(i++, static_cast<std::int64_t>(member.dimensions.size()));
    insert.Bind(i++, std::string_view());
    insert.Bind(i++, std::string_view(connection));
    insert.Bind(i++, std::int64_t{ACCESS_BOTH});
    insert.Bind(i++, std::int64_t{ITEM_VISIBLE});
    insert.Bind(i++, 0.0);
    insert.Bind(i++, 0.0);
    insert.Bind(i++, std::int64_t{updated});
  };
  double seconds = 0.0;
  for (long b = 1; b <= blocks; ++b) {
    // The block's own rows, as ITFBlocks2::Add writes them.
    Member top;
    top.name = BlockName(b);
    top.level = 1;
    top.data_type = TYPE_BLOCK;
    top.type_name = top.name;
    top.size = kMembersPerBlock * kMemberSize;
    block_row.Bind(1, std::string_view(top.name));
    block_row.Bind(2, std::string_view(top.name));
    block_row.Bind(3, double{kTimeStamp});
    // Runs outside any explicit transaction, so it commits on its own, before the clock starts.
    block_row.Run();
    bind_row(top, next_id++, "---", 0);
    insert.Run();
    Stopwatch watch;
    for (const Member& member : members) {
      const std::int64_t id = next_id++;
      // BEGIN and COMMIT group the member's Structure row and its Bounds rows into one commit,
      // matching the engine side's one operation per call.
      begin.Run();
      bind_row(member, id, kConnection, 1);
      insert.Run();
      std::int64_t dimension = 0;
      for (const auto& [low, high] : member.dimensions) {
        bounds.Bind(1, id);
        // Dimensions are numbered from 1, so place 50 writes (id, 1, 0, 9) and (id, 2, 1, 3).
        bounds.Bind(2, ++dimension);
        bounds.Bind(3, std::int64_t{low});
        bounds.Bind(4, std::int64_t{high});
        bounds.Run();
      }
      commit.Run();
    }
    seconds += watch.Seconds();
  }
  return seconds;
}

std::vector<Sample> Measure(const RunSettings& settings) {
  // Integer division, with at least one block: 2500 write calls give 2 blocks (2000 members
  // timed), and 500 give 1.
  const long blocks = std::max(1L, WriteCalls(settings) / kMembersPerBlock);
  std::vector<Member> members;
  // Places run from 1, so place 0 and its case never occur. Every block reuses these members,
  // names included.
  for (long place = 1; place <= kMembersPerBlock; ++place) members.push_back(MemberAt(place));
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return EngineSide(settings, blocks, members); },
        [&] { return FloorSide(settings, blocks, members); }));
  }
  return samples;
}

}  // namespace

// The labels "engine" and "floor" follow the order in which Measure passes the sides to Alternate.
Figure AddTerminalFigure() { return Figure{"add_terminal_vs_row_commit", 1.5, "engine", "floor", Measure}; }

}  // namespace bench
