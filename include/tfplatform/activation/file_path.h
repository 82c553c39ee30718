// Finding files by paths that may differ from the names on disk in case only:
// paths of the system compare without regard to case, as on its home
// platform, while the Linux file system does not.
//
// Each component of a path is taken exactly when it exists as given, else as
// the one name in its folder that equals it without regard to case (by the
// fixed UTF-8 upper case of tf::ToUpperUtf8). A component that matches
// several names is an error, never a guess.
#pragma once

#include <string>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

// The path of the regular file that `path` names: `path` itself when it
// exists as given, else the path whose components each match as said above.
// False when no regular file matches or a component matches several names.
bool FindExistingFile(const std::string& path, std::string& found);

// The same for anything that exists (a folder, a file of any kind).
bool FindExistingPath(const std::string& path, std::string& found);

// The path under which a new file named `path` is made: its folder found as
// FindExistingPath finds it, its own name kept exactly as given. False when
// the folder cannot be found or `path` names no file (it is empty or ends in
// "/", ".", "..").
bool ResolveNewFilePath(const std::string& path, std::string& resolved);

}  // namespace tf

TFPLATFORM_EXPORTS_END
