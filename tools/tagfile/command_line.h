// tagfile's command line, parsed with CLI11 from the command table: the
// options of every command (--json, --module PATH, --help) before or after
// the command's name, --version, and each command's positionals and options.
#pragma once

#include <string>
#include <vector>

namespace tagfile {

// Parses `args` (without the program's name) and runs the command they name.
// --help and --version are answered on standard output; a command-line
// mistake throws a usage ToolError naming it. Returns the exit status.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace tagfile
