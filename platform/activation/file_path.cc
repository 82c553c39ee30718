/*
 * Finds files and folders by path while accepting components that differ from the names on disk
 * only in case. FindExistingFile first tries the path as given, then Resolve walks it component by
 * component. A component that exists is kept as written, and one that does not is replaced by the
 * single entry of its folder that matches it without regard to case. FindExistingPath is Resolve
 * alone, and ResolveNewFilePath resolves only the folder of a file not yet created.
 */
#include "tfplatform/activation/file_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "tfplatform/com/text.h"

namespace tf {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link to a regular file counts as a file.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

// The one entry of `folder` equal to `name` without regard to case.
bool FindInFolder(const std::string& folder, std::string_view name, std::string& match) {
  // An empty folder means a relative path at its first component, which is searched in the current
  // folder.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!dir) return false;
  const std::string wanted = ToUpperUtf8(name);
  int matches = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (ToUpperUtf8(entry->d_name) != wanted) continue;
    // Two entries differing only in case make the name ambiguous, and the lookup fails rather than
    // pick one.
    if (++matches > 1) return false;
    match = entry->d_name;
  }
  return matches == 1;
}

// Walks the components of `path`; `found` always names something that exists.
bool Resolve(const std::string& path, std::string& found) {
  if (path.empty()) return false;
  if (Exists(path)) {
    found = path;
    return true;
  }
  // An absolute path keeps its root. For "/Data/report.TXT" with "/data/report.txt" on disk, the
  // walk gives "/data", then "/data/report.txt".
  std::string current = path.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    // The folder is taken before a separator is appended, because it is the folder that
    // FindInFolder lists.
    const std::string folder = current;
    if (!current.empty() && current.back() != '/') current += '/';
    // "." and ".." are kept as they are, with no lookup.
    if (component == "." || component == "..") {
      current += component;
      continue;
    }
    if (Exists(current + std::string(component))) {
      current += component;
      continue;
    }
    std::string match;
    // One component that has no single case-insensitive match fails the whole path.
    if (!FindInFolder(folder, component, match)) return false;
    current += match;
  }
  found = std::move(current);
  return true;
}

}  // namespace

bool FindExistingFile(const std::string& path, std::string& found) {
  if (IsRegularFile(path)) {
    found = path;
    return true;
  }
  std::string resolved;
  // A resolved path that is a folder, or anything else that is not a regular file, is rejected.
  if (!Resolve(path, resolved) || !IsRegularFile(resolved)) return false;
  found = std::move(resolved);
  return true;
}

bool FindExistingPath(const std::string& path, std::string& found) { return Resolve(path, found); }

bool ResolveNewFilePath(const std::string& path, std::string& resolved) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The last component must be a name that a new file could take.
  if (name.empty() || name == "." || name == "..") return false;
  if (slash == std::string::npos) {
    resolved = path;
    return true;
  }
  // The folder part keeps its leading "/" when the file lies in the root.
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  std::string found;
  if (!FindExistingPath(folder, found)) return false;
  // No second slash is added when the resolved folder is the root "/".
  resolved = found.back() == '/' ? found + name : found + "/" + name;
  return true;
}

}  // namespace tf
