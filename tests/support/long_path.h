// Paths as long as Linux allows, for tests of the paths that tag files may
// have.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace test_support {

// The path of a file below `folder` whose text is exactly `length` bytes
// long (at least 16 more than `folder`), through nested folders that this
// makes (names of at most 200 bytes). The file's name ends in ".ssd"; the
// file itself is not made.
inline std::string PathOfLength(const std::string& folder, std::size_t length) {
  std::string path = folder;
  // Each folder leaves at least 10 bytes for "/" and the file's name.
  while (length > path.size() + 1 + 200) {
    const std::size_t name = std::min<std::size_t>(200, length - path.size() - 12);
    path += '/';
    path.append(name, 'd');
    ::mkdir(path.c_str(), 0755);
  }
  path += '/';
  path.append(length - path.size() - 4, 't');
  return path + ".ssd";
}

}  // namespace test_support
