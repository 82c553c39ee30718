#include "platform/registry/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/registry/registry_format.h"

namespace tf::registry {
namespace {

constexpr const char* kDefaultPath = "/etc/tfserver/registry";

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~UniqueFd() { Close(); }

  int get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// The parsed registry of the file last read in this process. The open
// descriptor keeps that file's inode alive, so while it is held no other file
// can carry the same device and inode numbers: a file with equal identity, size
// and times is the cached file itself. Our writers never change a file in place
// (they rename a new one over it); a change in place by another program shows
// in its size or times.
struct Cache {
  std::mutex mutex;
  std::string path;
  UniqueFd fd;
  struct stat state {};
  LONG status = ERROR_SUCCESS;
  std::shared_ptr<const Tree> tree;  // null unless status is ERROR_SUCCESS
  ParseFailure failure;              // when status is ERROR_BADDB
};

Cache& TheCache() {
  // Never destroyed, so the registry stays usable while the process exits.
  static Cache* const kCache = new Cache;
  return *kCache;
}

const std::shared_ptr<const Tree>& EmptyTree() {
  static const auto* const kEmpty = new std::shared_ptr<const Tree>(std::make_shared<const Tree>());
  return *kEmpty;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

FILETIME ToFileTime(const struct timespec& time) {
  // 100-nanosecond intervals between 1 January 1601 and 1 January 1970.
  constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;
  const std::uint64_t ticks = kUnixEpoch + static_cast<std::uint64_t>(time.tv_sec) * 10000000ull +
                              static_cast<std::uint64_t>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

LONG ReadFailure(int error) {
  if (error == EACCES || error == EPERM) return ERROR_ACCESS_DENIED;
  if (error == ENOMEM) return ERROR_NOT_ENOUGH_MEMORY;
  return ERROR_CANTREAD;
}

LONG WriteFailure(int error) {
  if (error == EACCES || error == EPERM || error == EROFS) return ERROR_ACCESS_DENIED;
  if (error == ENOMEM) return ERROR_NOT_ENOUGH_MEMORY;
  return ERROR_CANTWRITE;
}

bool ReadAll(int fd, std::string& text) {
  text.clear();
  char buffer[65536];
  off_t offset = 0;
  while (true) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file as it stands, from the cache when it is the cached file. `state` is
// the file's status when it exists (`exists`). Holds the cache's mutex.
LONG LoadLocked(Cache& cache, const std::string& path, Snapshot& out, struct stat& state, bool& exists,
                ParseFailure* failure = nullptr) {
  exists = false;
  if (::stat(path.c_str(), &state) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      out = Snapshot{EmptyTree(), {}};
      return ERROR_SUCCESS;
    }
    return ReadFailure(errno);
  }
  if (!(cache.fd.Valid() && cache.path == path && SameFile(cache.state, state))) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
      if (errno == ENOENT) {
        out = Snapshot{EmptyTree(), {}};
        return ERROR_SUCCESS;
      }
      return ReadFailure(errno);
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return ReadFailure(errno);
    if (!S_ISREG(opened.st_mode)) return ERROR_CANTREAD;
    std::string text;
    if (!ReadAll(fd.get(), text)) return ReadFailure(errno);
    auto tree = std::make_shared<Tree>();
    ParseFailure why;
    // An empty file (one made by an installer, say) is an empty registry.
    const bool parsed = text.empty() || ParseRegistry(text, *tree, &why);
    cache.path = path;
    cache.fd = std::move(fd);
    cache.state = opened;
    cache.status = parsed ? ERROR_SUCCESS : ERROR_BADDB;
    cache.tree = parsed ? std::move(tree) : nullptr;
    cache.failure = std::move(why);
  }
  state = cache.state;
  exists = true;
  if (cache.status == ERROR_BADDB && failure != nullptr) *failure = cache.failure;
  if (cache.status != ERROR_SUCCESS) return cache.status;
  out = Snapshot{cache.tree, ToFileTime(cache.state.st_mtim)};
  return ERROR_SUCCESS;
}

// A file without any write permission bit is read-only for everyone, root too.
bool Writable(const std::string& path, const struct stat& state) {
  return (state.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

LONG OpenLock(const std::string& path, UniqueFd& lock) {
  const std::string lock_path = path + ".lock";
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Read access is enough for flock, so writers whose rights come from a
    // group can share a lock file that another user made.
    lock = UniqueFd(::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
    if (lock.Valid()) break;
    if (errno != ENOENT || attempt > 0) return WriteFailure(errno);
    if (::mkdir(FolderOf(path).c_str(), 0755) != 0 && errno != EEXIST) return WriteFailure(errno);
  }
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return WriteFailure(errno);
  return ERROR_SUCCESS;
}

// Replaces the file at `path` by `text`: written to "<file>.tmp", synced, then
// renamed over the file, so a reader sees the old file or the new one, whole.
// The new file keeps the old one's permissions (and owner, when we may set it).
LONG ReplaceFile(const std::string& path, std::string_view text, const struct stat* old, UniqueFd& out_fd,
                 struct stat& out_state) {
  const std::string temp = path + ".tmp";
  const mode_t mode = old ? (old->st_mode & 07777) : 0644;
  // Left behind only by a writer that died; we hold the lock.
  ::unlink(temp.c_str());
  UniqueFd fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.Valid()) return WriteFailure(errno);
  if (old) {
    ::fchmod(fd.get(), mode);
    // Root rewriting another user's file hands it back to that user; should
    // that fail, the file stays root's with the same permissions.
    if (::geteuid() == 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd.get(), old->st_uid, old->st_gid);
    }
  }
  if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return WriteFailure(error);
  }
  UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.get());  // makes the rename durable; best effort
  if (::fstat(fd.get(), &out_state) != 0) return ERROR_CANTWRITE;
  out_fd = std::move(fd);
  return ERROR_SUCCESS;
}

}  // namespace

std::string RegistryPath() {
  const char* path = std::getenv("TFSERVER_REGISTRY");
  return path != nullptr && *path != '\0' ? std::string(path) : std::string(kDefaultPath);
}

LONG ReadRegistry(Snapshot& out, ParseFailure* failure) {
  const std::string path = RegistryPath();
  Cache& cache = TheCache();
  std::lock_guard guard(cache.mutex);
  struct stat state {};
  bool exists;
  return LoadLocked(cache, path, out, state, exists, failure);
}

LONG ProbeRegistryWrite() {
  const std::string path = RegistryPath();
  struct stat state {};
  if (::stat(path.c_str(), &state) == 0 && !Writable(path, state)) return ERROR_ACCESS_DENIED;
  // The new file, its temporary and the lock file are made in the folder.
  const std::string folder = FolderOf(path);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return ERROR_SUCCESS;
  if (errno != ENOENT) return WriteFailure(errno);
  const std::string parent = FolderOf(folder);
  if (::faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return ERROR_SUCCESS;
  return errno == ENOENT || errno == ENOTDIR ? ERROR_CANTWRITE : WriteFailure(errno);
}

LONG UpdateRegistry(const Change& change) {
  const std::string path = RegistryPath();
  UniqueFd lock;
  if (const LONG status = OpenLock(path, lock); status != ERROR_SUCCESS) return status;

  Cache& cache = TheCache();
  Snapshot current;
  struct stat state {};
  bool exists;
  {
    std::lock_guard guard(cache.mutex);
    if (const LONG status = LoadLocked(cache, path, current, state, exists); status != ERROR_SUCCESS) return status;
  }
  if (exists && !Writable(path, state)) return ERROR_ACCESS_DENIED;

  auto tree = std::make_shared<Tree>(*current.tree);
  bool changed = false;
  if (const LONG status = change(*tree, changed); status != ERROR_SUCCESS || !changed) return status;

  UniqueFd written;
  struct stat written_state {};
  const LONG status = ReplaceFile(path, FormatRegistry(*tree), exists ? &state : nullptr, written, written_state);
  if (status != ERROR_SUCCESS) return status;
  // Updated before the lock is let go, so the cache never goes back to an
  // older file than one this process wrote.
  std::lock_guard guard(cache.mutex);
  cache.path = path;
  cache.fd = std::move(written);
  cache.state = written_state;
  cache.status = ERROR_SUCCESS;
  cache.tree = std::move(tree);
  return ERROR_SUCCESS;
}

}  // namespace tf::registry
