// Runs the built tagfile binary (or another program) as a child process and
// collects what it writes and its exit status.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tagfile_test {

struct CommandResult {
  int exit_status = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// The arguments go to the binary as they are (no shell).
CommandResult RunTagfile(const std::vector<std::string>& args);
// The same for another program.
CommandResult RunProgram(const std::string& binary, const std::vector<std::string>& args);

// Starts tagfile with its output thrown away and returns at once; the caller
// waits for it (or kills it) with WaitTagfile.
pid_t StartTagfile(const std::vector<std::string>& args);
// The exit status of a started tagfile; -1 when it did not exit normally
// (killed).
int WaitTagfile(pid_t child);

}  // namespace tagfile_test
