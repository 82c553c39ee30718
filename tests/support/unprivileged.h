// Running part of a test without root's right to ignore file permissions.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

namespace test_support {

// Runs `body` in a child process, as the user "nobody" when the test runs
// as root, so that permission tests mean the same for every user (CI runs
// as root). Answers the child's exit status: `body`'s result (0 when every
// check held), 90 when the user could not be changed, 91 for an exception,
// 99 when the child did not exit.
inline int RunUnprivileged(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    int result = 91;
    try {
      result = body();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "unprivileged: %s\n", error.what());
    }
    ::_exit(result);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace test_support
