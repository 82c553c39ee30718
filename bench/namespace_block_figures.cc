// The *_L_vs_S figures of the name space: the same calls about the members of
// one block of 1,000 members, on the large data set's tag file against the
// small one's. Their cost must not grow with the tag file.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/name_space_data.h"
#include "bench/namespace_figures.h"
#include "bench/structure_data.h"
#include "store/find_structure_path.h"
#include "store/table_names.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// One side: a data set's tag file and the members of its middle block, with
// the inputs of every call made beforehand.
struct Side {
  fs::path file;
  BlockMembers block;
  std::vector<tf::Bstr> names;             // every member's full element name
  std::vector<tf::Bstr> elementary_names;  // the elementary members' (those with a Lookup Table entry)
  tf::Variant dotted_names;                // the elementary members' names joined by ".", one array
  std::vector<tf::Bstr> positions;         // "\SYM:\" names of the block and of its structured members

  explicit Side(fs::path path) : file(std::move(path)), block(MiddleBlockMembers(file)) {
    positions.push_back(tf::Bstr::FromUtf8("\\SYM:\\" + block.resource + "\\" + block.block));
    std::vector<std::string> dotted;
    for (const BlockMember& member : block.members) {
      names.push_back(tf::Bstr::FromUtf8(member.full_name));
      if (member.structured) {
        positions.push_back(tf::Bstr::FromUtf8("\\SYM:\\" + member.full_name));
        continue;
      }
      elementary_names.push_back(tf::Bstr::FromUtf8(member.full_name));
      std::string name;
      for (const std::string& element : member.elements) name += (name.empty() ? "" : ".") + element;
      dotted.push_back(std::move(name));
    }
    tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, static_cast<ULONG>(dotted.size()));
    for (LONG i = 0; i < static_cast<LONG>(dotted.size()); ++i) {
      tf::Bstr text = tf::Bstr::FromUtf8(dotted[static_cast<std::size_t>(i)]);
      Check(SafeArrayPutElement(array.Get(), &i, text.Get()), "SafeArrayPutElement");
    }
    dotted_names = tf::Variant(std::move(array));
  }
};

// What one figure does on a side: made once per side (not timed), then run
// once per repetition, answering its seconds.
using Work = std::function<double()>;
using MakeWork = std::function<Work(const Side&)>;

VARIANT Empty() {
  VARIANT none;
  VariantInit(&none);
  return none;
}

// GetDescription of the four attributes of every member.
Work GetDescriptionWork(const Side& side) {
  auto server = std::make_shared<OpenServer>(side.file);
  tf::SafeArray ids = tf::SafeArray::CreateVector(VT_I4, 0, 4);
  LONG values[] = {1, 5, 102, 103};
  for (LONG i = 0; i < 4; ++i) Check(SafeArrayPutElement(ids.Get(), &i, &values[i]), "SafeArrayPutElement");
  auto attribute_ids = std::make_shared<tf::Variant>(std::move(ids));
  return [server, attribute_ids, &side] {
    Stopwatch watch;
    for (const tf::Bstr& name : side.names) {
      tf::Variant attributes;
      tf::Variant errors;
      Check(
          server->NameSpace()->GetDescription(name.Get(), Empty(), 1, **attribute_ids, attributes.Put(), errors.Put()),
          "GetDescription");
    }
    return watch.Seconds();
  };
}

// QueryAttributeIDs of every elementary member.
Work QueryAttributeIdsWork(const Side& side) {
  auto server = std::make_shared<OpenServer>(side.file);
  return [server, &side] {
    Stopwatch watch;
    for (const tf::Bstr& name : side.elementary_names) {
      tf::Variant ids;
      tf::Variant types;
      tf::Variant texts;
      Check(server->NameSpace()->QueryAttributeIDs(name.Get(), Empty(), 1, ids.Put(), types.Put(), texts.Put()),
            "QueryAttributeIDs");
    }
    return watch.Seconds();
  };
}

// GetElementName of the elementary members' dotted names, in one call.
Work GetElementNameWork(const Side& side) {
  auto server = std::make_shared<OpenServer>(side.file);
  return [server, &side] {
    Stopwatch watch;
    tf::Variant names;
    tf::Variant errors;
    const HRESULT result = server->NameSpace()->GetElementName(*side.dotted_names, names.Put(), 0, errors.Put());
    Check(result, "GetElementName");
    const double seconds = watch.Seconds();
    if (result != S_OK) throw std::runtime_error("GetElementName did not find every member of the block");
    return seconds;
  };
}

// Browsing the whole block: the position set to the block and to each of its
// structured members, and the members below listed there.
LONG ListAt(INSInfo2* names, const tf::Bstr& position, const tf::Bstr& filter) {
  Check(names->ChangePos(position.Get(), Empty(), NS_BROWSE_TO), "ChangePos");
  tf::ComPtr<INSEntries> entries;
  Check(names->GetNSEntries(filter.Get(), NS_ORDER_PLAIN_NAMES | NS_ORDER_BRANCHES | NS_ORDER_LEAVES, Empty(), 0,
                            entries.Put()),
        "GetNSEntries");
  LONG count = 0;
  if (!entries || FAILED(entries->get_Count(&count))) throw std::runtime_error("GetNSEntries gave no list");
  return count;
}

Work BrowseBlockWork(const Side& side) {
  auto server = std::make_shared<OpenServer>(side.file);
  auto filter = std::make_shared<tf::Bstr>(L"*");
  // Once untimed: what the listings hold, for the reader.
  long listed = 0;
  std::size_t empty = 0;
  std::string first_empty;
  for (const tf::Bstr& position : side.positions) {
    const LONG count = ListAt(server->NameSpace(), position, *filter);
    listed += count;
    if (count == 0 && empty++ == 0) first_empty = position.ToUtf8();
  }
  if (listed == 0) throw std::runtime_error("GetNSEntries listed nothing inside the block " + side.block.block);
  if (empty != 0) {
    Note("browse_block: " + std::to_string(empty) + " of " + std::to_string(side.positions.size()) +
         " positions list nothing, the first " + first_empty);
  }
  return [server, filter, &side] {
    INSInfo2* names = server->NameSpace();
    Stopwatch watch;
    for (const tf::Bstr& position : side.positions) (void)ListAt(names, position, *filter);
    return watch.Seconds();
  };
}

// FindStructurePath to every member, on one record set over the resource's
// Structure table in ID order.
Work FindStructurePathWork(const Side& side) {
  std::shared_ptr<tf::dao::Database> database = OpenTagFile(side.file);
  auto structure = std::make_shared<tfs::CStructureRecordSet>(database.get());
  structure->Open("SELECT * FROM " +
                  tfs::store::BracketedTableName(tfs::store::ResourceTable::kStructure, side.block.resource) +
                  " ORDER BY ID ASC");
  return [database, structure, &side] {
    Stopwatch watch;
    for (const BlockMember& member : side.block.members) {
      if (!tfs::FindStructurePath(*structure, member.elements)) {
        throw std::runtime_error("FindStructurePath did not find " + member.full_name);
      }
    }
    return watch.Seconds();
  };
}

std::function<std::vector<Sample>(const RunSettings&)> Measure(MakeWork make) {
  return [make](const RunSettings& settings) {
    PrepareServerThread(settings);
    const Side large(NameSpaceTagFile(settings, settings.name_space_large));
    const Side small(NameSpaceTagFile(settings, settings.name_space_small));
    std::vector<Sample> samples;
    {
      Work on_large = make(large);
      Work on_small = make(small);
      for (int r = 0; r < settings.repeat; ++r) samples.push_back(Alternate(r, on_large, on_small));
    }
    return samples;
  };
}

}  // namespace

std::vector<Figure> BlockFigures() {
  return {
      Figure{"get_description_L_vs_S", 2.0, "large", "small", Measure(GetDescriptionWork)},
      Figure{"query_attribute_ids_L_vs_S", 2.0, "large", "small", Measure(QueryAttributeIdsWork)},
      Figure{"get_element_name_L_vs_S", 2.0, "large", "small", Measure(GetElementNameWork)},
      Figure{"browse_block_L_vs_S", 2.0, "large", "small", Measure(BrowseBlockWork)},
      Figure{"find_structure_path_L_vs_S", 2.0, "large", "small", Measure(FindStructurePathWork)},
  };
}

}  // namespace bench
