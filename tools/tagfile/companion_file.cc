/*
 * Finds a companion file: first NAME beside the running executable, found through /proc/self/exe,
 * then `installed` taken relative to the executable's folder, then `built`, else NAME itself. Any
 * error in these lookups moves on to the next choice.
 */
#include "tools/tagfile/companion_file.h"

#include <filesystem>
#include <system_error>

namespace tagfile {
namespace fs = std::filesystem;

std::string CompanionFile(const std::string& name, const std::string& installed, const std::string& built) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path beside = self.parent_path() / name;
    if (fs::exists(beside, error)) return beside.string();
    if (!installed.empty()) {
      const fs::path from_install = (self.parent_path() / installed).lexically_normal();
      if (fs::exists(from_install, error)) return from_install.string();
    }
  }
  return built.empty() ? name : built;
}

}  // namespace tagfile
