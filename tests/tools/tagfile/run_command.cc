/*
 * Runs a program as a child process through fork and execv, with no shell. RunProgram connects the
 * child's standard output and error to pipes and drains both with ReadAll until end of file. Only
 * then does it reap the child with WaitTagfile. StartTagfile sends both streams to /dev/null and
 * leaves the waiting to the caller.
 */
#include "tests/tools/tagfile/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace tagfile_test {
namespace {

void ReadAll(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    // poll blocks with no time limit; a failed call, such as one interrupted by a signal, is
    // simply tried again.
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      // Zero bytes means end of file. It and a read error both close that pipe, and a descriptor
      // of -1 makes poll and this loop skip it.
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Starts `binary` with `args`, its standard output and error on the given
// descriptors.
pid_t Spawn(std::string binary, const std::vector<std::string>& args, int out, int err) {
  // execv takes non-const char pointers, so argv points into these copies and into binary, all of
  // which stay alive until the exec.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  argv.push_back(binary.data());
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  // In the child, a failed execv ends the process with status 127.
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

}  // namespace

pid_t StartTagfile(const std::vector<std::string>& args) {
  // Opened close-on-exec: the copies dup2 makes on standard output and error stay open in the
  // program, while this descriptor itself does not pass into it.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) throw std::runtime_error("/dev/null");
  const pid_t child = Spawn(TAGFILE_BINARY, args, null, null);
  ::close(null);
  return child;
}

int WaitTagfile(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CommandResult RunTagfile(const std::vector<std::string>& args) { return RunProgram(TAGFILE_BINARY, args); }

CommandResult RunProgram(const std::string& binary, const std::vector<std::string>& args) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // The parent closes its write ends right after spawning; while any of them stayed open, ReadAll
  // would never see end of file.
  const pid_t child = Spawn(binary, args, out_pipe[1], err_pipe[1]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  CommandResult result;
  // Both pipes are drained before waiting, because a child blocked on a full pipe would never
  // exit.
  ReadAll(out_pipe[0], err_pipe[0], result.out, result.err);
  result.exit_status = WaitTagfile(child);
  return result;
}

}  // namespace tagfile_test
