// Why a tag file cannot be opened, as far as the file system tells: the
// server object answers a missing file, a folder and a file that is no
// database all with the same status.
#pragma once

#include <string>

namespace tagfile {

// The cause found at `path` ("the file does not exist", "it is a folder",
// ...), or empty when the file is there, readable and starts as a database.
// Names are found as the server finds them (differing in case only).
std::string PathTrouble(const std::string& path);

}  // namespace tagfile
