/*
 * Runs benchmark programs as child processes and reports each one's wall time and peak resident
 * memory. At static initialisation, before main runs, a starter process is forked, with one pipe
 * to send it requests and one to read its answers. RunChild writes the argument list down the
 * request pipe and blocks until the starter answers. The starter forks and execs the program,
 * waits for it, and sends back the exit status, the peak memory from wait4 and the elapsed time.
 * Calls must not overlap, since both pipes are shared with no framing beyond the fixed message
 * layout.
 */
#include "bench/child_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace bench {
namespace {

// What the starter answers for one run.
struct Answer {
  // Stays -1 when fork or wait4 fails; WIFEXITED(-1) is false, so RunChild treats that as a failed
  // run.
  int status = -1;
  // Taken from ru_maxrss, which Linux counts in kibibytes.
  long peak_kib = 0;
  double seconds = 0.0;
};

// Loops because a pipe read may return fewer bytes than asked. It returns false on end of file or
// an error, so a message cut short is never used.
bool ReadAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Same loop for writes, which may also be partial.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// The starter's loop: a request is the argument count, then each argument
// as its length and bytes; the answer is an Answer. Ends when the benchmark
// closes its end.
[[noreturn]] void Serve(int requests, int answers) {
  // Each request is read in full and answered before the next one is read, so requests are handled
  // strictly one at a time.
  for (;;) {
    std::uint32_t count = 0;
    // Any failed read means the benchmark has closed its end or exited, so the starter leaves
    // quietly with _exit.
    if (!ReadAll(requests, &count, sizeof count)) ::_exit(0);
    std::vector<std::string> args(count);
    for (std::string& arg : args) {
      std::uint32_t length = 0;
      if (!ReadAll(requests, &length, sizeof length)) ::_exit(0);
      arg.resize(length);
      if (!ReadAll(requests, arg.data(), length)) ::_exit(0);
    }
    std::vector<char*> argv;
    // These pointers point into args, which stays alive and unchanged until execv, so they remain
    // valid.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Answer answer;
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      // Only standard output is sent to /dev/null; standard error stays attached to the starter's.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    struct rusage usage {};
    // The time covers fork, exec and the whole run of the program, measured from before the fork.
    if (child > 0 && ::wait4(child, &answer.status, 0, &usage) == child) {
      answer.peak_kib = usage.ru_maxrss;
      answer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    if (!WriteAll(answers, &answer, sizeof answer)) ::_exit(0);
  }
}

struct Starter {
  int requests = -1;
  int answers = -1;
};

// Forked while tfbench is still small: before main.
Starter StartStarter() {
  int to_starter[2];
  int from_starter[2];
  if (::pipe(to_starter) != 0 || ::pipe(from_starter) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(to_starter[1]);
    ::close(from_starter[0]);
    // Serve never returns, so the forked starter never runs the parent's closes below.
    Serve(to_starter[0], from_starter[1]);
  }
  ::close(to_starter[0]);
  ::close(from_starter[1]);
  // When fork fails, both ends the parent keeps stay open but are not handed out. The default
  // Starter has -1 descriptors, so RunChild throws.
  if (pid < 0) return {};
  return {to_starter[1], from_starter[0]};
}

// A namespace-scope constant, so the fork happens during static initialisation, before main.
const Starter kStarter = StartStarter();

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv) {
  if (kStarter.requests < 0) throw std::runtime_error("the process starting the children could not be made");
  const auto count = static_cast<std::uint32_t>(argv.size());
  // Once any write fails, sent stays false and the && short-circuits the writes that follow.
  bool sent = WriteAll(kStarter.requests, &count, sizeof count);
  for (const std::string& arg : argv) {
    const auto length = static_cast<std::uint32_t>(arg.size());
    sent = sent && WriteAll(kStarter.requests, &length, sizeof length) &&
           WriteAll(kStarter.requests, arg.data(), arg.size());
  }
  Answer answer;
  if (!sent || !ReadAll(kStarter.answers, &answer, sizeof answer)) {
    throw std::runtime_error("the process starting the children is gone");
  }
  // Anything other than a normal exit with 0 throws: a signal, a failed exec (127), or the -1
  // default.
  if (!WIFEXITED(answer.status) || WEXITSTATUS(answer.status) != 0) {
    throw std::runtime_error(argv.front() + " failed (status " + std::to_string(answer.status) + ")");
  }
  // Kibibytes become bytes; for example, 2048 KiB gives 2,097,152 bytes.
  return {answer.seconds, static_cast<double>(answer.peak_kib) * 1024.0};
}

}  // namespace bench
