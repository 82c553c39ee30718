// Programs run as child processes for the figures, with their time and
// their peak resident memory.
//
// The children are started by a small process forked when tfbench starts:
// a process's peak memory as the kernel counts it (ru_maxrss) includes the
// pages it had before exec, and a child forked from the benchmark, which by
// then holds hundreds of megabytes of floors' rows, would report those.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double seconds = 0.0;
  double peak_bytes = 0.0;
};

// Runs `argv` (the program's path first) with standard output thrown away;
// throws std::runtime_error when it cannot be run or does not exit with 0.
ChildRun RunChild(const std::vector<std::string>& argv);

}  // namespace bench
