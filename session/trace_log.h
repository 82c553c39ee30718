// The trace log: one text file, INSInfo2_Trace.log, that every server object
// with tracing on appends to through a handle of its own, from construction
// to destruction.
//
// The folder is /var/log/tfserver unless the environment variable
// TFSERVER_TRACE_DIR names another; a folder that does not exist (or a file
// that cannot be opened) leaves tracing off. The file is opened for appending
// (created with mode 0666 less the umask when missing) and never through a
// symbolic link in its last component.
//
// Each trace call is one time stamp "%2d:%2d:%2d:%3d " (local hour, minute,
// second, millisecond) followed by the formatted text (trace_format.h), given
// to the file in ONE write() call: lines of several server objects, in one
// process or several, interleave only at call boundaries. The text carries
// its own line end; a text without "\n" leaves the next call's time stamp on
// the same line. A failing write is not reported.
#pragma once

#include <cstdarg>
#include <string>

namespace tfs {

class TraceLog {
 public:
  static constexpr const char* kFileName = "INSInfo2_Trace.log";
  static constexpr const char* kDefaultFolder = "/var/log/tfserver";

  // TFSERVER_TRACE_DIR when it is set and not empty, else kDefaultFolder.
  static std::string DefaultFolder();

  TraceLog() = default;
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;
  TraceLog(TraceLog&& other) noexcept;
  TraceLog& operator=(TraceLog&& other) noexcept;
  ~TraceLog() { Close(); }

  // Opens <folder>/INSInfo2_Trace.log (closing what was open first); false
  // leaves the log closed. Never throws.
  bool Open(const std::string& folder) noexcept;
  bool OpenDefault() noexcept;
  bool IsOpen() const { return fd_ >= 0; }
  void Close() noexcept;

  // Writes a time stamp and the formatted text when the log is open; does
  // nothing when it is not. Never throws (a text that cannot be formatted for
  // want of memory is dropped).
  void Write(const char* format, ...) const noexcept;
  void WriteV(const char* format, std::va_list args) const noexcept;

 private:
  int fd_ = -1;
};

// The system's trace writer: writes through `log` when it is given and open.
void WriteTrace(const TraceLog* log, const char* format, ...) noexcept;

}  // namespace tfs
