// Where tagfile finds the files it works with (the module, the generator):
// beside its own executable, else where the install puts them relative to it,
// else in the build tree it was built in.
#pragma once

#include <string>

namespace tagfile {

// `installed` is relative to the executable's folder and `built` absolute;
// either may be empty. When none exists, `built`, else `name`.
std::string CompanionFile(const std::string& name, const std::string& installed, const std::string& built);

}  // namespace tagfile
