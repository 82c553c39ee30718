// block_item_L_vs_S: looking a block up by its block type through a
// resource's blocks collection and reading a property of the block handed
// out must cost the same however large the tag file.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/name_space_data.h"
#include "bench/raw_sqlite.h"
#include "bench/resource_figures.h"
#include "store/table_names.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/tfserver.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Lookups per repetition, taken in turn from every block of every resource.
constexpr int kLookups = 20'000;

struct Target {
  std::size_t collection;  // index into Side::collections
  tf::Variant block_type;
};

// One side: a server object holding the data set's tag file open, the blocks
// collection of every resource and the block types as lookup keys.
struct Side {
  std::unique_ptr<OpenServer> server;
  std::vector<tf::ComPtr<ITFBlocks2>> collections;
  std::vector<Target> targets;

  explicit Side(const fs::path& file) {
    std::vector<std::string> resources;
    {
      RawDatabase raw(file.string());
      RawStatement list(raw.get(), "SELECT \"Resource ID\" FROM \"Resource\" ORDER BY rowid");
      while (list.Step()) {
        resources.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
      }
      for (std::size_t r = 0; r < resources.size(); ++r) {
        RawStatement blocks(raw.get(),
                            "SELECT \"Block Type\" FROM " +
                                Quoted(tfs::store::TableName(tfs::store::ResourceTable::kBlock, resources[r])) +
                                " ORDER BY rowid");
        while (blocks.Step()) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(blocks.get(), 0));
          if (text != nullptr) targets.push_back({r, tf::Variant::FromUtf8(text)});
        }
      }
    }
    if (targets.empty()) throw std::runtime_error(file.string() + " holds no block");
    server = std::make_unique<OpenServer>(file);
    tf::ComPtr<IDispatch> dispatch;
    Check(server->Engineer()->get_Resources(dispatch.Put()), "get_Resources");
    tf::ComPtr<ITFResources2> resource_collection;
    Check(dispatch.As(resource_collection), "QueryInterface(ITFResources2)");
    for (const std::string& name : resources) {
      tf::Variant key = tf::Variant::FromUtf8(name);
      tf::ComPtr<ITFResource2> resource;
      Check(resource_collection->get_Item(*key, resource.Put()), "ITFResources2::get_Item(name)");
      tf::ComPtr<ITFBlocks2> blocks;
      Check(resource->get_Blocks(blocks.Put()), "ITFResource2::get_Blocks");
      collections.push_back(std::move(blocks));
    }
  }
  ~Side() {
    collections.clear();
    server.reset();
  }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  double Run() const {
    Stopwatch watch;
    for (int i = 0; i < kLookups; ++i) {
      const Target& target = targets[static_cast<std::size_t>(i) % targets.size()];
      tf::ComPtr<ITFBlock2> block;
      Check(collections[target.collection]->get_Item(*target.block_type, block.Put()), "ITFBlocks2::get_Item(name)");
      tf::Bstr tag_name;
      Check(block->get_TagName(tag_name.Put()), "ITFBlock2::get_TagName");
    }
    return watch.Seconds();
  }
};

std::vector<Sample> Measure(const RunSettings& settings) {
  PrepareServerThread(settings);
  const Side large(NameSpaceTagFile(settings, settings.name_space_large));
  const Side small(NameSpaceTagFile(settings, settings.name_space_small));
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&large] { return large.Run(); }, [&small] { return small.Run(); }));
  }
  return samples;
}

}  // namespace

Figure BlockItemFigure() { return Figure{"block_item_L_vs_S", 2.0, "large", "small", Measure}; }

}  // namespace bench
