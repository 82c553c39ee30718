#include "editing/database_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/engine.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

constexpr const char* kCopyLocale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// `upper` with its last three characters (not bytes) replaced by "ssd";
// empty when it has fewer than three.
std::string CompanionName(const std::string& upper) {
  std::size_t cut = upper.size();
  for (int characters = 0; characters < 3; ++characters) {
    if (cut == 0) return {};
    --cut;
    // Back over the continuation bytes of a multibyte character.
    while (cut > 0 && (static_cast<unsigned char>(upper[cut]) & 0xC0) == 0x80) --cut;
  }
  return upper.substr(0, cut) + "ssd";
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Whether `target` (upper case) names the open file: by its text without
// regard to case, or by another path to the same file.
bool NamesOpenFile(const std::string& target, const std::string& open_upper, const std::string& open_file) {
  if (target == open_upper) return true;
  std::string existing;
  return tf::FindExistingFile(target, existing) && SameFile(existing, open_file);
}

// Flushes a file or a folder to the disk; false when that fails.
bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside `resolved` that no other file uses, in the same folder so
// that the rename into place stays on one file system.
std::string AsideName(const std::string& resolved) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = resolved.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : resolved.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  for (;;) {
    std::string aside =
        folder + "." + name + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    struct stat info {};
    if (::lstat(aside.c_str(), &info) != 0 && errno == ENOENT) return aside;
  }
}

// Removes a copy written aside, with the companions a failed compaction may
// leave beside it.
void RemoveAside(const std::string& aside) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((aside + suffix).c_str());
}

// One copy of `open_file` under `target` (upper case).
HRESULT WriteCopy(const std::string& open_file, const std::string& target, const TagFileDeleter& delete_file,
                  std::string& cause) {
  std::string existing;
  const bool exists = tf::FindExistingPath(target, existing);
  if (exists) {
    struct stat info {};
    if (::lstat(existing.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
      cause = "'" + existing + "' is not a file and cannot be deleted";
      return kCopyTargetNotAFile;
    }
  }
  std::string resolved;
  if (!tf::ResolveNewFilePath(target, resolved)) {
    cause = "'" + target + "' names no file in a folder that exists";
    return E_CREATEDATABASEFAILED;
  }
  const std::string aside = AsideName(resolved);
  try {
    tf::dao::Engine::Instance().CompactDatabase(open_file, aside, kCopyLocale, 0);
  } catch (const std::exception& error) {
    RemoveAside(aside);
    cause = error.what();
    return E_CREATEDATABASEFAILED;
  }
  if (!SyncPath(aside, O_RDONLY)) {
    cause = "the copy for '" + resolved + "' cannot be written to the disk: " + std::strerror(errno);
    RemoveAside(aside);
    return E_CREATEDATABASEFAILED;
  }
  // The file already there goes only now that its successor is whole.
  if (exists && FAILED(delete_file(existing))) {
    RemoveAside(aside);
    cause = "'" + existing + "' cannot be deleted: another connection holds it open or it cannot be written";
    return kCopyTargetHeld;
  }
  if (::rename(aside.c_str(), resolved.c_str()) != 0) {
    cause = "the copy cannot be put in place as '" + resolved + "': " + std::strerror(errno);
    RemoveAside(aside);
    return E_CREATEDATABASEFAILED;
  }
  // The rename lasts once the folder is on the disk; a failure here loses
  // no data that a later sync would not bring.
  SyncPath(FolderOf(resolved), O_RDONLY | O_DIRECTORY);
  return S_OK;
}

}  // namespace

HRESULT WriteDatabaseCopies(const std::string& open_file, const std::string& database_name, bool full_copy,
                            const TagFileDeleter& delete_file, std::string& cause) noexcept {
  try {
    const std::string open_upper = tf::ToUpperUtf8(open_file);
    const std::string upper = tf::ToUpperUtf8(database_name);
    const std::string companion = CompanionName(upper);
    if (companion.empty()) {
      cause = "the name of the copy has fewer than three characters";
      return E_CREATEDATABASEFAILED;
    }
    if (full_copy && !NamesOpenFile(upper, open_upper, open_file)) {
      const HRESULT result = WriteCopy(open_file, upper, delete_file, cause);
      // The companion copy is left alone, as is any file under its name.
      if (result != S_OK) return result;
    }
    if (NamesOpenFile(companion, open_upper, open_file)) return S_OK;
    return WriteCopy(open_file, companion, delete_file, cause);
  } catch (const std::exception& error) {
    cause = error.what();
    return E_CREATEDATABASEFAILED;
  }
}

}  // namespace tfs
