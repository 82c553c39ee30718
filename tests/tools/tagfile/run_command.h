// Runs the built tagfile binary as a child process and collects what it
// writes and its exit status.
#pragma once

#include <string>
#include <vector>

namespace tagfile_test {

struct CommandResult {
  int exitStatus = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// The arguments go to the binary as they are (no shell).
CommandResult RunTagfile(const std::vector<std::string>& args);

}  // namespace tagfile_test
