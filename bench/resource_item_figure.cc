// resource_item_L_vs_S: looking a resource up by name through the server
// object's resources collection and reading one of its properties must cost
// the same however large the tag file (the lookup seeks by the key, the
// property read seeks the resource's row in its own cursor).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/name_space_data.h"
#include "bench/resource_figures.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"

namespace bench {
namespace {

// Lookups per repetition, spread evenly over the tag file's resources.
constexpr int kLookups = 20'000;

// One side: a server object holding the data set's tag file open, its
// resources collection and the names of its resources as lookup keys.
struct Side {
  std::unique_ptr<OpenServer> server;
  tf::ComPtr<ITFResources2> resources;
  std::vector<tf::Variant> names;

  explicit Side(const std::filesystem::path& file) : server(std::make_unique<OpenServer>(file)) {
    tf::ComPtr<IDispatch> dispatch;
    Check(server->Engineer()->get_Resources(dispatch.Put()), "get_Resources");
    Check(dispatch.As(resources), "QueryInterface(ITFResources2)");
    LONG count = 0;
    Check(resources->get_Count(&count), "ITFResources2::get_Count");
    for (LONG i = 1; i <= count; ++i) {
      tf::Variant index(i);
      tf::ComPtr<ITFResource2> resource;
      Check(resources->get_Item(*index, resource.Put()), "ITFResources2::get_Item(index)");
      tf::Bstr name;
      Check(resource->get_Name(name.Put()), "ITFResource2::get_Name");
      names.emplace_back(std::move(name));
    }
    if (names.empty()) throw std::runtime_error(file.string() + " holds no resource");
  }
  ~Side() {
    resources.Reset();
    server.reset();
  }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  double Run() const {
    Stopwatch watch;
    for (int i = 0; i < kLookups; ++i) {
      tf::ComPtr<ITFResource2> resource;
      Check(resources->get_Item(*names[static_cast<std::size_t>(i) % names.size()], resource.Put()),
            "ITFResources2::get_Item(name)");
      tf::Bstr vext_path;
      Check(resource->get_VextPath(vext_path.Put()), "ITFResource2::get_VextPath");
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

Figure ResourceItemFigure() { return Figure{"resource_item_L_vs_S", 2.0, "large", "small", Measure}; }

}  // namespace bench
