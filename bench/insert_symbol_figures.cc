// insert_symbol_shift_vs_raw and insert_symbol_append_L_vs_S: InsertSymbol
// through a block's interface. At the head of a block every row behind the new
// member moves up by one ID (one stored-query UPDATE, the Bounds rows
// following through the relation), which must cost at most twice what plain
// SQLite pays to move the same rows and insert the row; behind the last row
// nothing moves, and the call must cost the same however large the tag file.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/attribute_figures.h"
#include "bench/engineering_data.h"
#include "bench/name_space_data.h"
#include "bench/raw_sqlite.h"
#include "store/table_names.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/tfserver.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Members appended per side and repetition; the time is per call.
constexpr int kAppends = 200;
// The inserted member: an INT of 16 bits.
constexpr LONG kDataType = 5;
constexpr LONG kSize = 16;
// Behind every member of the data set's blocks.
constexpr LONG kAppendOffset = 1 << 30;

std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::string StructureOf(const std::string& resource) {
  return tfs::store::TableName(tfs::store::ResourceTable::kStructure, resource);
}
std::string BoundsOf(const std::string& resource) {
  return tfs::store::TableName(tfs::store::ResourceTable::kBounds, resource);
}

// Where a figure inserts: a block of the last resource (a controller
// program's in every size), by its level-1 row.
struct Place {
  std::string resource;
  std::string block;      // the level-1 row's Symbol Name
  std::int64_t block_id;  // its ID
  std::int64_t max_id;    // the table's highest ID
  std::int64_t rows;      // the table's rows
};

// The first block (`last` false) or the last one of the last resource.
Place FindPlace(const fs::path& file, bool last) {
  RawDatabase raw(file.string());
  Place place;
  {
    RawStatement resource(raw.get(), "SELECT \"Resource ID\" FROM \"Resource\" ORDER BY rowid DESC LIMIT 1");
    if (!resource.Step()) throw std::runtime_error(file.string() + " holds no resource");
    place.resource = Text(resource.get(), 0);
  }
  const std::string structure = Quoted(StructureOf(place.resource));
  RawStatement block(raw.get(), "SELECT \"ID\", \"Symbol Name\" FROM " + structure + " WHERE \"Level\" = 1 ORDER BY " +
                                    "\"ID\" " + (last ? "DESC" : "ASC") + " LIMIT 1");
  if (!block.Step()) throw std::runtime_error(file.string() + " holds no block");
  place.block_id = sqlite3_column_int64(block.get(), 0);
  place.block = Text(block.get(), 1);
  place.max_id = raw.QueryInteger("SELECT MAX(\"ID\") FROM " + structure);
  place.rows = raw.QueryInteger("SELECT COUNT(*) FROM " + structure);
  return place;
}

// The IDs of both tables, summed and counted, and the inserted row: the same
// on both sides after the same insert.
std::string Fingerprint(const fs::path& file, const std::string& resource, const std::string& member) {
  RawDatabase raw(file.string());
  std::string print;
  for (const std::string& table : {StructureOf(resource), BoundsOf(resource)}) {
    RawStatement st(raw.get(), "SELECT total(\"ID\"), count(*) FROM " + Quoted(table));
    if (st.Step()) {
      print += std::to_string(sqlite3_column_double(st.get(), 0)) + "/" +
               std::to_string(sqlite3_column_int64(st.get(), 1)) + " ";
    }
  }
  RawStatement row(raw.get(), "SELECT \"ID\", \"Level\", \"Data Type\", \"Size\", \"Offset\" FROM " +
                                  Quoted(StructureOf(resource)) + " WHERE \"Symbol Name\" = ?");
  row.Bind(1, member);
  while (row.Step()) {
    for (int c = 0; c < 5; ++c) print += std::to_string(sqlite3_column_int64(row.get(), c)) + ",";
  }
  return print;
}

// The attribute arrays of one member: data type, size and offset.
struct MemberAttributes {
  tf::Variant ids;
  tf::Variant values;
};
MemberAttributes Attributes(LONG offset) {
  const LONG ids[] = {ATTRIBUTE_DATATYPE, ATTRIBUTE_SIZE, ATTRIBUTE_OFFSET};
  const LONG values[] = {kDataType, kSize, offset};
  tf::SafeArray id_array = tf::SafeArray::CreateVector(VT_I4, 0, 3);
  tf::SafeArray value_array = tf::SafeArray::CreateVector(VT_VARIANT, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    LONG id = ids[i];
    tf::Variant value(values[i]);
    Check(SafeArrayPutElement(id_array.Get(), &i, &id), "SafeArrayPutElement");
    Check(SafeArrayPutElement(value_array.Get(), &i, const_cast<VARIANT*>(value.Get())), "SafeArrayPutElement");
  }
  return {tf::Variant(std::move(id_array)), tf::Variant(std::move(value_array))};
}

// A server object holding a tag file open, and the interface of the first
// block of `resource`, the container InsertSymbol is called on.
class InsertingServer {
 public:
  InsertingServer(const fs::path& file, const std::string& resource) : server_(std::make_unique<OpenServer>(file)) {
    tf::ComPtr<ITFResource2> found = ResourceNamed(server_->Engineer(), resource);
    tf::ComPtr<ITFBlocks2> blocks;
    Check(found->get_Blocks(blocks.Put()), "ITFResource2::get_Blocks");
    tf::Variant first(LONG{1});
    tf::ComPtr<ITFBlock2> block;
    Check(blocks->get_Item(*first, block.Put()), "ITFBlocks2::get_Item(1)");
    Check(block->get_Interface(container_.Put()), "ITFBlock2::get_Interface");
  }
  ~InsertingServer() {
    container_.Reset();
    server_.reset();
  }
  InsertingServer(const InsertingServer&) = delete;
  InsertingServer& operator=(const InsertingServer&) = delete;

  void Insert(const std::string& name, const MemberAttributes& attributes) {
    const tf::Bstr element = tf::Bstr::FromUtf8(name);
    tf::Variant errors;
    Check(container_->InsertSymbol(element.Get(), *attributes.ids, *attributes.values, errors.Put()),
          "ITFInterface2::InsertSymbol");
  }

 private:
  std::unique_ptr<OpenServer> server_;
  tf::ComPtr<ITFInterface2> container_;
};

// --- insert_symbol_shift_vs_raw

constexpr const char* kShiftedMember = "BenchInserted";

double EngineShift(const fs::path& original, const fs::path& copy, const Place& place) {
  CopyTagFile(original, copy);
  const MemberAttributes attributes = Attributes(0);
  const std::string name = place.resource + "\\" + place.block + "\\" + kShiftedMember;
  InsertingServer server(copy, place.resource);
  Stopwatch watch;
  server.Insert(name, attributes);
  return watch.Seconds();
}

// The rows from the block's first member upward move up by one, through
// negative IDs (SQLite checks the key row by row), then the member's row goes
// in; one transaction. The layer's triggers are dropped from the copy
// beforehand: the floor keeps the relation itself.
double FloorShift(const fs::path& original, const fs::path& copy, const Place& place) {
  CopyTagFile(original, copy);
  RawDatabase raw(copy.string());
  const std::string structure = Quoted(StructureOf(place.resource));
  const std::string bounds = Quoted(BoundsOf(place.resource));
  {
    std::vector<std::string> triggers;
    RawStatement list(raw.get(), "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN (?, ?)");
    list.Bind(1, StructureOf(place.resource));
    list.Bind(2, BoundsOf(place.resource));
    while (list.Step()) triggers.push_back(Text(list.get(), 0));
    for (const std::string& trigger : triggers) raw.Exec("DROP TRIGGER " + Quoted(trigger));
  }
  SettleWrites();
  RawStatement structure_down(raw.get(), "UPDATE " + structure + " SET \"ID\" = -(\"ID\" + 1) WHERE \"ID\" >= ?1");
  RawStatement structure_up(raw.get(), "UPDATE " + structure + " SET \"ID\" = -\"ID\" WHERE \"ID\" < 0");
  RawStatement bounds_down(raw.get(), "UPDATE " + bounds + " SET \"ID\" = -(\"ID\" + 1) WHERE \"ID\" >= ?1");
  RawStatement bounds_up(raw.get(), "UPDATE " + bounds + " SET \"ID\" = -\"ID\" WHERE \"ID\" < 0");
  RawStatement insert(raw.get(), "INSERT INTO " + structure +
                                     " (\"ID\", \"Level\", \"Symbol Name\", \"Data Type\", \"Size\", \"Offset\", "
                                     "\"Array Dims\", \"Updated\") VALUES (?, 2, ?, ?, ?, 0, 0, 1)");
  const std::int64_t start = place.block_id + 1;
  Stopwatch watch;
  raw.Exec("BEGIN IMMEDIATE");
  structure_down.Bind(1, start);
  structure_down.Run();
  structure_up.Run();
  bounds_down.Bind(1, start);
  bounds_down.Run();
  bounds_up.Run();
  insert.Bind(1, start);
  insert.Bind(2, std::string_view(kShiftedMember));
  insert.Bind(3, std::int64_t{kDataType});
  insert.Bind(4, std::int64_t{kSize});
  insert.Run();
  raw.Exec("COMMIT");
  return watch.Seconds();
}

std::vector<Sample> MeasureShift(const RunSettings& settings) {
  PrepareServerThread(settings);
  const fs::path original = NameSpaceTagFile(settings, settings.name_space_large);
  const Place place = FindPlace(original, false);
  if (place.max_id <= place.block_id) throw std::runtime_error(original.string() + ": no row behind the first block");
  const fs::path engine_copy = settings.data_dir / "insert-shift-engine.ssd";
  const fs::path floor_copy = settings.data_dir / "insert-shift-floor.ssd";
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return EngineShift(original, engine_copy, place); },
        [&] { return FloorShift(original, floor_copy, place); }));
    if (Fingerprint(engine_copy, place.resource, kShiftedMember) !=
        Fingerprint(floor_copy, place.resource, kShiftedMember)) {
      throw std::runtime_error("InsertSymbol did not do what the floor did");
    }
  }
  return samples;
}

// --- insert_symbol_append_L_vs_S

// kAppends members behind the last row, each an operation of its own; the
// seconds per call. Each offset is above the one before, so each member goes
// behind the last.
double Appends(const fs::path& original, const fs::path& copy) {
  const Place place = FindPlace(original, true);
  CopyTagFile(original, copy);
  std::vector<MemberAttributes> attributes;
  std::vector<std::string> names;
  for (int i = 0; i < kAppends; ++i) {
    attributes.push_back(Attributes(kAppendOffset + i));
    names.push_back(place.resource + "\\" + place.block + "\\BenchAppended" + std::to_string(i));
  }
  double seconds = 0;
  {
    InsertingServer server(copy, place.resource);
    Stopwatch watch;
    for (int i = 0; i < kAppends; ++i) server.Insert(names[i], attributes[i]);
    seconds = watch.Seconds();
  }
  // Behind the last row: no row moved.
  RawDatabase raw(copy.string());
  const std::string structure = Quoted(StructureOf(place.resource));
  if (raw.QueryInteger("SELECT COUNT(*) FROM " + structure + " WHERE \"ID\" <= " + std::to_string(place.max_id)) !=
          place.rows ||
      raw.QueryInteger("SELECT COUNT(*) FROM " + structure + " WHERE \"ID\" > " + std::to_string(place.max_id)) !=
          kAppends) {
    throw std::runtime_error("the appended members did not land behind the last row");
  }
  return seconds / kAppends;
}

std::vector<Sample> MeasureAppend(const RunSettings& settings) {
  PrepareServerThread(settings);
  const fs::path large = NameSpaceTagFile(settings, settings.name_space_large);
  const fs::path small = NameSpaceTagFile(settings, settings.name_space_small);
  const fs::path large_copy = settings.data_dir / "insert-append-large.ssd";
  const fs::path small_copy = settings.data_dir / "insert-append-small.ssd";
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Appends(large, large_copy); }, [&] { return Appends(small, small_copy); }));
  }
  return samples;
}

}  // namespace

Figure InsertSymbolShiftFigure() { return Figure{"insert_symbol_shift_vs_raw", 2.0, "engine", "floor", MeasureShift}; }

Figure InsertSymbolAppendFigure() {
  return Figure{"insert_symbol_append_L_vs_S", 2.0, "large", "small", MeasureAppend};
}

}  // namespace bench
