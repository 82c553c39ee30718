// export_L_vs_dump: exporting the large data set's tag file as the JSON
// mapping file (ExportTagFile into the JSON writer, into a file) against
// plain SQLite reading the same rows and writing the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/export_floor.h"
#include "bench/name_space_data.h"
#include "bench/resource_figures.h"
#include "tools/mapping/json_description_writer.h"
#include "tools/mapping/tag_file_export.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

double Export(const fs::path& tag_file, const fs::path& output) {
  Stopwatch watch;
  // The floor writes in chunks of 1 MiB; the stream gets a buffer as large.
  std::vector<char> buffer(1 << 20);
  std::ofstream out;
  out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  out.open(output, std::ios::binary | std::ios::trunc);
  mapping::JsonDescriptionWriter writer(out);
  mapping::ExportTagFile(tag_file.string(), std::nullopt, writer);
  out.close();
  if (!out) throw std::runtime_error("cannot write " + output.string());
  return watch.Seconds();
}

double Dump(const fs::path& tag_file, const fs::path& output) {
  Stopwatch watch;
  DumpTagFileAsJson(tag_file.string(), output.string());
  return watch.Seconds();
}

// Whether both sides wrote the same bytes: the floor does the same work only
// if they did.
bool SameBytes(const fs::path& a, const fs::path& b) {
  if (fs::file_size(a) != fs::file_size(b)) return false;
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::string one(1 << 20, '\0');
  std::string two(1 << 20, '\0');
  while (first && second) {
    first.read(one.data(), static_cast<std::streamsize>(one.size()));
    second.read(two.data(), static_cast<std::streamsize>(two.size()));
    if (first.gcount() != second.gcount() || one.compare(0, first.gcount(), two, 0, second.gcount()) != 0) {
      return false;
    }
  }
  return true;
}

std::vector<Sample> Measure(const RunSettings& settings) {
  PrepareServerThread(settings);
  const fs::path tag_file = NameSpaceTagFile(settings, settings.name_space_large);
  const fs::path exported = settings.data_dir / "export.json";
  const fs::path dumped = settings.data_dir / "dump.json";
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Export(tag_file, exported); }, [&] { return Dump(tag_file, dumped); }));
    if (r == 0 && !SameBytes(exported, dumped)) {
      throw std::runtime_error("the export and the floor wrote different bytes: compare " + exported.string() +
                               " with " + dumped.string());
    }
  }
  fs::remove(exported);
  fs::remove(dumped);
  return samples;
}

}  // namespace

Figure ExportFigure() { return Figure{"export_L_vs_dump", 1.5, "export", "floor", Measure}; }

}  // namespace bench
