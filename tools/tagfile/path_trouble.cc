/*
 * Checks a path in order: existence, type, read permission, then the first 16 bytes. It returns
 * the first cause it finds as words for a user, or an empty string. Every check after the first
 * works on the name that tf::FindExistingPath found.
 */
#include "tools/tagfile/path_trouble.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "tfplatform/activation/file_path.h"

namespace tagfile {
namespace fs = std::filesystem;

namespace {

// The first bytes of every SQLite database file.
constexpr std::string_view kDatabaseHeader{"SQLite format 3\0", 16};

}  // namespace

std::string PathTrouble(const std::string& path) {
  std::string found;
  if (!tf::FindExistingPath(path, found)) {
    const fs::path folder = fs::path(path).parent_path();
    std::string found_folder;
    // A bare file name has an empty parent, so only a missing file is reported for it.
    if (!folder.empty() && !tf::FindExistingPath(folder.string(), found_folder)) {
      return "the folder " + folder.string() + " does not exist";
    }
    return "the file does not exist";
  }
  std::error_code error;
  if (fs::is_directory(found, error)) return "it is a folder, not a tag file";
  if (!fs::is_regular_file(found, error)) return "it is not a regular file";
  if (::access(found.c_str(), R_OK) != 0) return "no permission to read it";
  std::ifstream file(found, std::ios::binary);
  std::string header(kDatabaseHeader.size(), '\0');
  file.read(header.data(), static_cast<std::streamsize>(header.size()));
  if (file.gcount() == 0) return "the file is empty, not a tag file";
  // A non-empty file shorter than 16 bytes keeps zero bytes in the rest of `header`, so it fails
  // this comparison.
  if (header != kDatabaseHeader) return "the file is not a database";
  return {};
}

}  // namespace tagfile
