/*
 * Opens one trace file by descriptor and appends time-stamped, formatted lines to it. TraceLog
 * owns that descriptor, with -1 meaning closed: a move hands it over and leaves the source closed,
 * and Open, OpenDefault and the destructor close any open descriptor first. Write, WriteV and
 * WriteTrace each format the text with FormatTraceTextV, put TimeStamp in front and pass the whole
 * line to a single write().
 */
#include "session/trace_log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "session/trace_format.h"

namespace tfs {

namespace {

// "%2d:%2d:%2d:%3d " of the local time now.
std::string TimeStamp() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  char text[32];
  // The hour, minute and second are padded with blanks, not zeros, and the milliseconds come from
  // tv_nsec / 1000000 (0 to 999). For example, 9:05:03 and 42 ms gives " 9: 5: 3: 42 ". A negative
  // snprintf result gives an empty stamp.
  const int n = std::snprintf(text, sizeof text, "%2d:%2d:%2d:%3d ", local.tm_hour, local.tm_min, local.tm_sec,
                              static_cast<int>(now.tv_nsec / 1000000));
  return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

std::string TraceLog::DefaultFolder() {
  // A set but empty variable is treated as unset.
  const char* folder = std::getenv("TFSERVER_TRACE_DIR");
  return folder != nullptr && *folder != '\0' ? std::string(folder) : std::string(kDefaultFolder);
}

TraceLog::TraceLog(TraceLog&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TraceLog& TraceLog::operator=(TraceLog&& other) noexcept {
  if (this != &other) {
    // Closing first keeps the current descriptor from leaking. The self-move check keeps a handle
    // from closing its own descriptor.
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool TraceLog::Open(const std::string& folder) noexcept {
  Close();
  try {
    // The concatenation can throw std::bad_alloc. The catch below turns that into a closed log, so
    // Open keeps its noexcept promise.
    const std::string path = folder + "/" + kFileName;
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    fd_ = fd;
  } catch (...) {
    fd_ = -1;
  }
  return IsOpen();
}

bool TraceLog::OpenDefault() noexcept {
  try {
    return Open(DefaultFolder());
  } catch (...) {
    return false;
  }
}

void TraceLog::Close() noexcept {
  // The exchange sets fd_ to -1 before close runs, so a second Close does nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void TraceLog::Write(const char* format, ...) const noexcept {
  std::va_list args;
  va_start(args, format);
  WriteV(format, args);
  va_end(args);
}

void TraceLog::WriteV(const char* format, std::va_list args) const noexcept {
  // On a closed log the format is never evaluated and the arguments are not read.
  if (fd_ < 0) return;
  try {
    const std::string line = TimeStamp() + FormatTraceTextV(format, args);
    // One write: appends from several handles interleave only between calls.
    ssize_t written;
    do {
      written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
  } catch (...) {
    // Out of memory: the line is dropped, as a failing write would be.
  }
}

void WriteTrace(const TraceLog* log, const char* format, ...) noexcept {
  // A null or closed log is accepted and writes nothing.
  if (log == nullptr || !log->IsOpen()) return;
  std::va_list args;
  va_start(args, format);
  log->WriteV(format, args);
  va_end(args);
}

}  // namespace tfs
