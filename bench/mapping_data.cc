/*
 * Exports the tag file of one data set size as a JSON mapping description beside it, named after
 * the tag file with ".mapping.json", and reuses that file on later calls. The export goes to a
 * ".part" file that gets the finished name only once it is written, so an export that failed or
 * was cut short is never reused.
 */
#include "bench/mapping_data.h"

#include <fstream>
#include <optional>
#include <stdexcept>

#include "bench/name_space_data.h"
#include "tools/mapping/json_description_writer.h"
#include "tools/mapping/tag_file_export.h"

namespace bench {

std::filesystem::path MappingDescription(const RunSettings& settings, const std::string& size) {
  namespace fs = std::filesystem;
  const fs::path source = NameSpaceTagFile(settings, size);
  const fs::path description = source.string() + ".mapping.json";
  if (fs::exists(description)) return description;
  const fs::path part = description.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    mapping::JsonDescriptionWriter writer(out);
    mapping::ExportTagFile(source.string(), std::nullopt, writer);
    out.close();
    // Closing first flushes the stream, so a failed final write is caught here and the ".part"
    // file is not renamed.
    if (!out) throw std::runtime_error("cannot write " + part.string());
  }
  fs::rename(part, description);
  return description;
}

}  // namespace bench
