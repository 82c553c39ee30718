// open_vs_floor and index_memory_vs_budget: opening a tag file builds the
// lookup index from the Lookup Table; what that costs in time against a plain
// scan into a sorted array, and in memory against the bytes of its texts plus
// 16 bytes an entry.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/name_space_data.h"
#include "bench/name_space_keys.h"
#include "bench/namespace_figures.h"
#include "bench/raw_sqlite.h"
#include "tfplatform/com/unique_bstr.h"

namespace bench {

namespace {

// The server object's open: put_TagFile and Open (schema check, lookup
// index). Making the object and closing the file are not timed.
double ServerOpen(const std::string& path, std::size_t entries) {
  tf::ComPtr<ITFEngineer2> engineer = NewServer();
  tf::Bstr text = tf::Bstr::FromUtf8(path);
  Stopwatch watch;
  Check(engineer->put_TagFile(text.Get()), "put_TagFile");
  Check(engineer->Open(), "Open");
  const double seconds = watch.Seconds();
  if (tfs::CTagFileServer2::FromUnknown(engineer.Get())->Index().size() != entries) {
    throw std::runtime_error("the lookup index does not hold every entry of " + path);
  }
  Check(engineer->Close(), "Close");
  return seconds;
}

// The floor: one prepared SELECT over the Lookup Table, every text copied
// into one growing block (element names upper-cased), the entries, offsets
// into the block, sorted by unsigned byte order of their keys.
struct FloorEntry {
  std::uint32_t key;
  std::uint32_t key_length;
  std::uint32_t runtime;
  std::uint32_t server;
};

double FloorOpen(const std::string& path, std::size_t entries) {
  Stopwatch watch;
  RawDatabase raw(path);
  RawStatement select(raw.get(), "SELECT ElementName, AbsoluteAddress, Server FROM \"Lookup Table\"");
  std::string texts;
  std::vector<FloorEntry> index;
  auto column = [&](int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), i));
    return std::string_view(text == nullptr ? "" : text,
                            static_cast<std::size_t>(sqlite3_column_bytes(select.get(), i)));
  };
  while (select.Step()) {
    FloorEntry entry;
    entry.key = static_cast<std::uint32_t>(texts.size());
    AppendUpper(texts, column(0));
    entry.key_length = static_cast<std::uint32_t>(texts.size() - entry.key);
    texts += '\0';
    entry.runtime = static_cast<std::uint32_t>(texts.size());
    texts += column(1);
    texts += '\0';
    entry.server = static_cast<std::uint32_t>(texts.size());
    texts += column(2);
    texts += '\0';
    index.push_back(entry);
  }
  const char* base = texts.data();
  std::sort(index.begin(), index.end(), [base](const FloorEntry& a, const FloorEntry& b) {
    return std::string_view(base + a.key, a.key_length) < std::string_view(base + b.key, b.key_length);
  });
  const double seconds = watch.Seconds();
  if (index.size() != entries) throw std::runtime_error("the floor did not read every entry of " + path);
  return seconds;
}

std::vector<Sample> MeasureOpen(const RunSettings& settings) {
  PrepareServerThread(settings);
  const std::string path = NameSpaceTagFile(settings, settings.name_space_large).string();
  const auto entries = static_cast<std::size_t>(NameSpaceCounts(settings.name_space_large).lookup_entries);
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return ServerOpen(path, entries); }, [&] { return FloorOpen(path, entries); }));
  }
  return samples;
}

// Not timed: one sample, the index's bytes against the budget.
std::vector<Sample> MeasureMemory(const RunSettings& settings) {
  PrepareServerThread(settings);
  OpenServer server(NameSpaceTagFile(settings, settings.name_space_large));
  const tfs::LookupIndex& index = server.Server().Index();
  if (index.empty()) throw NotMeasured("the lookup index is empty");
  const double budget = static_cast<double>(index.TextBytes()) + 16.0 * static_cast<double>(index.size());
  return {Sample{static_cast<double>(index.HeldBytes()), budget}};
}

}  // namespace

Figure OpenVsFloorFigure() { return Figure{"open_vs_floor", 1.5, "server", "floor", MeasureOpen}; }

Figure IndexMemoryFigure() {
  return Figure{"index_memory_vs_budget", 1.5, "index", "budget", MeasureMemory, Unit::kBytes};
}

}  // namespace bench
