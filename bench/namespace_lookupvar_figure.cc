// lookupvar_vs_floor: LookupVar with full element names in batches of 1,000
// against a binary search for the same names, upper-cased, in a sorted array
// of the index's keys.
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/name_space_data.h"
#include "bench/name_space_keys.h"
#include "bench/namespace_figures.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"

namespace bench {

namespace {

constexpr std::size_t kBatch = 1000;
// Names looked up per side and repetition (fewer when the table holds fewer).
constexpr std::size_t kNames = 100'000;

struct Sides {
  std::vector<std::string> names;        // as the Lookup Table writes them, spread over it, shuffled
  std::vector<tf::Variant> batches;      // the names as arrays of texts, kBatch each
  std::vector<std::string> sorted_keys;  // every key of the index, upper-cased and sorted
  std::vector<std::string_view> keys;    // views of sortedKeys, what the floor searches
};

Sides Prepare(const std::string& path) {
  LookupRows rows = ReadLookupRows(path);
  if (rows.element_names.empty()) throw NotMeasured("the Lookup Table is empty");
  Sides sides;
  const std::size_t count = std::min(kNames, rows.element_names.size());
  const std::size_t stride = rows.element_names.size() / count;
  for (std::size_t i = 0; i < count; ++i) sides.names.push_back(rows.element_names[i * stride]);
  std::shuffle(sides.names.begin(), sides.names.end(), std::mt19937(20251215));
  for (std::size_t first = 0; first < sides.names.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, sides.names.size() - first);
    tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, static_cast<ULONG>(n));
    for (LONG i = 0; i < static_cast<LONG>(n); ++i) {
      BSTR text = tf::Utf8ToBstr(sides.names[first + static_cast<std::size_t>(i)]);
      const HRESULT stored = SafeArrayPutElement(array.Get(), &i, text);
      SysFreeString(text);
      Check(stored, "SafeArrayPutElement");
    }
    sides.batches.emplace_back(std::move(array));
  }
  sides.sorted_keys.reserve(rows.element_names.size());
  for (const std::string& name : rows.element_names) {
    std::string key;
    AppendUpper(key, name);
    sides.sorted_keys.push_back(std::move(key));
  }
  std::sort(sides.sorted_keys.begin(), sides.sorted_keys.end());
  sides.keys.assign(sides.sorted_keys.begin(), sides.sorted_keys.end());
  return sides;
}

// Every batch through LookupVar, its three out arrays freed after each call
// as a caller frees them.
double Server(INSInfo2* names, const Sides& sides) {
  VARIANT none;
  VariantInit(&none);
  Stopwatch watch;
  for (const tf::Variant& batch : sides.batches) {
    tf::Variant servers;
    tf::Variant runtimes;
    tf::Variant errors;
    const HRESULT result = names->LookupVar(*batch, none, 1, servers.Put(), runtimes.Put(), errors.Put());
    Check(result, "LookupVar");
    if (result != S_OK) throw std::runtime_error("LookupVar did not find every name of the Lookup Table");
  }
  return watch.Seconds();
}

// The floor: per name, the upper-cased key in a reused buffer and one
// std::lower_bound; the found entries' places are kept per batch.
double Floor(const Sides& sides) {
  std::string key;
  key.reserve(1024);
  std::vector<std::size_t> found(kBatch);
  std::size_t missing = 0;
  Stopwatch watch;
  for (std::size_t first = 0; first < sides.names.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, sides.names.size() - first);
    for (std::size_t i = 0; i < n; ++i) {
      key.clear();
      AppendUpper(key, sides.names[first + i]);
      const auto place = std::lower_bound(sides.keys.begin(), sides.keys.end(), std::string_view(key));
      if (place == sides.keys.end() || *place != key) ++missing;
      found[i] = static_cast<std::size_t>(place - sides.keys.begin());
    }
  }
  const double seconds = watch.Seconds();
  if (missing != 0) throw std::runtime_error("the floor did not find every name of the Lookup Table");
  return seconds;
}

std::vector<Sample> Measure(const RunSettings& settings) {
  PrepareServerThread(settings);
  const std::filesystem::path path = NameSpaceTagFile(settings, settings.name_space_large);
  OpenServer server(path);
  const Sides sides = Prepare(path.string());
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Server(server.NameSpace(), sides); }, [&] { return Floor(sides); }));
  }
  return samples;
}

}  // namespace

Figure LookupVarFigure() { return Figure{"lookupvar_vs_floor", 3.0, "server", "floor", Measure}; }

}  // namespace bench
