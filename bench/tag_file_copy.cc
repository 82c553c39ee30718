// CopyTagFile: a data set tag file copied for a side that writes.
#include <filesystem>

#include "bench/attribute_figures.h"
#include "bench/harness.h"

namespace bench {

void CopyTagFile(const std::filesystem::path& original, const std::filesystem::path& copy) {
  namespace fs = std::filesystem;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(copy.string() + suffix);
  fs::copy_file(original, copy);
  if (const fs::path log = original.string() + "-wal"; fs::exists(log)) fs::copy_file(log, copy.string() + "-wal");
  SettleWrites();
}

}  // namespace bench
