// Finding an existing file by a path that may differ from the names on disk
// in case only: paths of the system compare without regard to case.
#pragma once

#include <string>

namespace tf::moniker {

// The path of the regular file that `path` names: `path` itself when it
// exists as given, else the path whose components each match exactly or,
// failing that, match the one name in their folder that equals them without
// regard to case. False when no file matches or when a component matches
// several names (never a guess).
bool FindExistingFile(const std::string& path, std::string& found);

}  // namespace tf::moniker
