/*
 * The constructor opens the stream that the export writes to: PATH.tmp, or a file made with
 * mkstemp in the temporary directory and unlinked at once. Finish either closes, fsyncs and
 * renames PATH.tmp over PATH, or rewinds the spool file and copies it to `out`. The destructor
 * removes PATH.tmp when Finish did not complete.
 */
#include "tools/tagfile/export_output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

[[noreturn]] void ThrowSystemError(const std::string& what, int error) {
  ThrowFailure(what + ": " + std::strerror(error));
}

// Puts the file's bytes on the disk before it is renamed, so that a crash
// never leaves PATH naming a file whose bytes are not all there.
void SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowSystemError("cannot write " + path, errno);
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0) ThrowSystemError("cannot write " + path, error);
}

}  // namespace

ExportOutput::ExportOutput(const std::optional<std::string>& path, std::ostream& out) : path_(path), out_(out) {
  constexpr auto kMode = std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary;
  if (path_) {
    temporary_ = *path_ + ".tmp";
    // errno is cleared because fstream::open need not set it; EIO is reported when it stays 0.
    errno = 0;
    file_.open(temporary_, kMode);
    if (!file_.is_open()) ThrowSystemError("cannot write " + temporary_, errno != 0 ? errno : EIO);
    return;
  }
  // Unnamed once open: nothing is left behind, whatever ends the process.
  std::error_code ignored;
  std::string spool = (std::filesystem::temp_directory_path(ignored) / "tagfile-export-XXXXXX").string();
  // mkstemp fills in the XXXXXX in the string's own buffer, so the stream then opens the name it
  // chose.
  const int fd = ::mkstemp(spool.data());
  if (fd < 0) ThrowSystemError("cannot make a temporary file for the export", errno);
  ::close(fd);
  file_.open(spool, kMode);
  ::unlink(spool.c_str());
  if (!file_.is_open()) ThrowFailure("cannot make a temporary file for the export");
}

ExportOutput::~ExportOutput() {
  // For standard output there is nothing to remove, since that file has no name.
  if (finished_ || temporary_.empty()) return;
  file_.close();
  std::remove(temporary_.c_str());
}

void ExportOutput::Finish() {
  file_.flush();
  if (!path_) {
    if (!file_) ThrowFailure("cannot write the export to a temporary file (the disk may be full)");
    // An empty export copies nothing, since inserting an rdbuf that yields no characters would set
    // failbit on `out`.
    const std::streamoff size = file_.tellp();
    file_.seekg(0);
    if (size > 0) out_ << file_.rdbuf();
    out_.flush();
    if (!out_) ThrowFailure("cannot write to standard output");
    finished_ = true;
    return;
  }
  file_.close();
  // close sets failbit when flushing the last buffered bytes fails.
  if (file_.fail()) ThrowFailure("cannot write " + temporary_ + " (the disk may be full)");
  SyncFile(temporary_);
  if (std::rename(temporary_.c_str(), path_->c_str()) != 0) {
    ThrowSystemError("cannot rename " + temporary_ + " to " + *path_, errno);
  }
  finished_ = true;
}

}  // namespace tagfile
