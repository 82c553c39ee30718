// The progress display on a terminal: as wide as the terminal allows, and
// nothing at all on a terminal of type dumb.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

// Runs tagfile with its standard error on a new terminal of `columns` columns
// and TERM=`term`; returns what the terminal received.
std::string RunOnTerminal(const std::vector<std::string>& args, const char* term, unsigned short columns) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(master, 0);
  EXPECT_EQ(::grantpt(master), 0);
  EXPECT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(slave, 0);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ::ioctl(slave, TIOCSWINSZ, &size);
  std::vector<std::string> copies = args;
  std::vector<char*> argv = {const_cast<char*>(TAGFILE_BINARY)};
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    ::setenv("TERM", term, 1);
    ::unsetenv("COLUMNS");
    ::execv(TAGFILE_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(slave);
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      received.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child's end is closed
    }
  }
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << received;
  return received;
}

TEST_F(TagfileTest, ProgressIsNeverWiderThanTheTerminalAndAbsentWhenItIsDumb) {
  // A data set that takes a while to write, so that progress may be drawn.
  const std::vector<std::string> args = {"generate", "", "--size", "M"};
  std::vector<std::string> narrow = args;
  narrow[1] = folder_.File("narrow.ssd");
  const std::string drawn = RunOnTerminal(narrow, "xterm", 40);
  // Each redraw starts with a carriage return and ends by erasing the rest of
  // the line.
  std::istringstream redraws(drawn);
  for (std::string line; std::getline(redraws, line, '\r');) {
    const std::size_t erase = line.find("\033[K");
    EXPECT_LT(erase == std::string::npos ? line.size() : erase, 40U) << line;
  }

  std::vector<std::string> dumb = args;
  dumb[1] = folder_.File("dumb.ssd");
  EXPECT_EQ(RunOnTerminal(dumb, "dumb", 40), "");
}

}  // namespace
}  // namespace tagfile_test
