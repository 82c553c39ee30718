// The data set generator tfgenerate, run as a child process: tagfile links no
// code of the module, and the generator writes through the module's record
// classes.
#pragma once

#include <string>
#include <vector>

namespace tagfile {

// The tfgenerate program: `override` when given (--generator), else the one
// beside the executable, else the one built in this build tree.
std::string GeneratorPath(const std::string& override);

// Runs the program at `path` with `args` (no shell), sharing this process's
// standard input, output and error, and returns its exit status. Throws a
// ToolError when it cannot be started or ends by a signal.
int RunGenerator(const std::string& path, const std::vector<std::string>& args);

}  // namespace tagfile
