// A library for LD_PRELOAD: every SQL statement that SQLite runs in the
// process is appended, one line each, to the file named by TFS_SQL_LOG, so a
// test can see what a run of tagfile did to a tag file. Statements run by
// triggers are left out.
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

int LogFile() {
  static const int kFd = [] {
    const char* path = std::getenv("TFS_SQL_LOG");
    return path == nullptr ? -1 : ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }();
  return kFd;
}

int LogStatement(unsigned type, void* /*context*/, void* /*statement*/, void* text) {
  const char* sql = static_cast<const char*>(text);
  if (type != SQLITE_TRACE_STMT || sql == nullptr || std::string_view(sql).starts_with("--")) return 0;
  std::string line(sql);
  for (char& c : line)
    if (c == '\n') c = ' ';
  line += '\n';
  // One write a line, so the lines of several connections do not mix.
  [[maybe_unused]] const ssize_t written = ::write(LogFile(), line.data(), line.size());
  return 0;
}

}  // namespace

extern "C" int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
  using Open = int (*)(const char*, sqlite3**, int, const char*);
  static const auto kOpen = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "sqlite3_open_v2"));
  const int status = kOpen(filename, db, flags, vfs);
  if (status == SQLITE_OK && LogFile() >= 0) sqlite3_trace_v2(*db, SQLITE_TRACE_STMT, LogStatement, nullptr);
  return status;
}
