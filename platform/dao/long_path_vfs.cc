// SQLite's "unix" VFS with room for long paths.
//
// What "unix" does with a file's name (SQLite 3.40):
//  - a database file: opens it and keeps the name; the "-shm" name is made
//    from it in a buffer of its own size. Any length works.
//  - a journal or log: copies the name (less its suffix) into a buffer of
//    513 bytes when it opens the file (to give a new one the database's
//    owner and permissions), and syncs the file's folder, which it names by
//    the name's first 511 bytes cut at their last "/". A longer name
//    overflows the buffer (the process aborts) and syncs the wrong folder.
//  - xDelete with a folder sync: the same cut.
//  - xFullPathname: writes no more than it is given room for.
// So a journal or log whose name is that long is opened as
// "/proc/self/fd/<folder>/<its name in the folder>", <folder> a descriptor
// of its folder held open until the file is closed: the same file, under a
// name that "unix" takes (without /proc such a file cannot be opened). A
// long name deleted with a folder sync is deleted by "unix" without the
// sync, and the folder is synced here.
#include "platform/dao/long_path_vfs.h"

#include <fcntl.h>
#include <limits.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace tf::dao {
namespace {

constexpr char kVfsName[] = "tf-unix-long-paths";

// SQLite's "unix" VFS; set once, before the VFS is registered.
sqlite3_vfs* base_vfs = nullptr;

// A journal or log opened under its short name. The base VFS's file follows
// this header in the same block (szOsFile counts both).
struct AliasedFile {
  sqlite3_file file;           // what SQLite holds; pMethods points at methods
  sqlite3_io_methods methods;  // the base file's methods, each reached through Inner
  int folder;                  // the descriptor that the short name goes through
  char* alias;                 // the short name, which the base file keeps pointing at
};
static_assert(sizeof(AliasedFile) % alignof(std::max_align_t) == 0, "the base file must stay aligned");

sqlite3_file* Inner(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<AliasedFile*>(file) + 1);
}

// An entry of the io-methods table that calls the base file's own.
template <auto kMethod>
struct ToInner;
template <typename Result, typename... Args, Result (*sqlite3_io_methods::*kMethod)(sqlite3_file*, Args...)>
struct ToInner<kMethod> {
  static Result Call(sqlite3_file* file, Args... args) {
    sqlite3_file* inner = Inner(file);
    return (inner->pMethods->*kMethod)(inner, args...);
  }
};

// An entry of the VFS that calls the base VFS's own, as the base VFS.
template <auto kMethod>
struct ToBase;
template <typename Result, typename... Args, Result (*sqlite3_vfs::*kMethod)(sqlite3_vfs*, Args...)>
struct ToBase<kMethod> {
  static Result Call(sqlite3_vfs*, Args... args) { return (base_vfs->*kMethod)(base_vfs, args...); }
};

// Sets `Method` of `table` to the forwarder when `base` has the method (a
// method that the base leaves out stays out).
template <auto kMethod, template <auto> class Forwarder, typename Table>
void Route(Table& table, const Table& base) {
  if (base.*kMethod != nullptr) table.*kMethod = &Forwarder<kMethod>::Call;
}

int CloseAliased(sqlite3_file* file) {
  auto* aliased = reinterpret_cast<AliasedFile*>(file);
  sqlite3_file* inner = Inner(file);
  const int rc = inner->pMethods->xClose(inner);
  ::close(aliased->folder);
  sqlite3_free(aliased->alias);
  return rc;
}

bool FitsBase(const char* name) { return std::strlen(name) < static_cast<std::size_t>(base_vfs->mxPathname); }

// Opens the folder of the file `name` names (a full path) with `flags`; -1
// when it cannot.
int OpenFolderOf(const char* name, int flags) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr) return -1;
  char folder[PATH_MAX];
  const std::size_t length = slash == name ? 1 : static_cast<std::size_t>(slash - name);
  if (length >= sizeof folder) return -1;
  std::memcpy(folder, name, length);
  folder[length] = '\0';
  return ::open(folder, flags | O_DIRECTORY | O_CLOEXEC);
}

int OpenAliased(const char* name, sqlite3_file* file, int flags, int* out_flags) {
  const char* slash = std::strrchr(name, '/');
  if (slash == nullptr || slash[1] == '\0') return SQLITE_CANTOPEN;
  const int folder = OpenFolderOf(name, O_PATH);
  if (folder < 0) return SQLITE_CANTOPEN;
  // Ends in two more zeros: the name has no URI parameters.
  char* alias = sqlite3_mprintf("/proc/self/fd/%d/%s%c%c", folder, slash + 1, 0, 0);
  if (alias == nullptr || !FitsBase(alias)) {
    ::close(folder);
    sqlite3_free(alias);
    return alias == nullptr ? SQLITE_NOMEM : SQLITE_CANTOPEN;
  }
  auto* aliased = reinterpret_cast<AliasedFile*>(file);
  aliased->file.pMethods = nullptr;
  sqlite3_file* inner = Inner(file);
  inner->pMethods = nullptr;
  const int rc = base_vfs->xOpen(base_vfs, alias, inner, flags, out_flags);
  if (rc != SQLITE_OK) {
    // A file that failed to open is closed only if it set its methods.
    if (inner->pMethods != nullptr) inner->pMethods->xClose(inner);
    ::close(folder);
    sqlite3_free(alias);
    return rc;
  }
  sqlite3_io_methods& methods = aliased->methods;
  const sqlite3_io_methods& base = *inner->pMethods;
  methods = sqlite3_io_methods{};
  methods.iVersion = base.iVersion;
  methods.xClose = CloseAliased;
  Route<&sqlite3_io_methods::xRead, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xWrite, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xTruncate, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xSync, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xFileSize, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xLock, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xUnlock, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xCheckReservedLock, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xFileControl, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xSectorSize, ToInner>(methods, base);
  Route<&sqlite3_io_methods::xDeviceCharacteristics, ToInner>(methods, base);
  if (base.iVersion >= 2) {
    Route<&sqlite3_io_methods::xShmMap, ToInner>(methods, base);
    Route<&sqlite3_io_methods::xShmLock, ToInner>(methods, base);
    Route<&sqlite3_io_methods::xShmBarrier, ToInner>(methods, base);
    Route<&sqlite3_io_methods::xShmUnmap, ToInner>(methods, base);
  }
  if (base.iVersion >= 3) {
    Route<&sqlite3_io_methods::xFetch, ToInner>(methods, base);
    Route<&sqlite3_io_methods::xUnfetch, ToInner>(methods, base);
  }
  aliased->folder = folder;
  aliased->alias = alias;
  aliased->file.pMethods = &methods;
  return SQLITE_OK;
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  if (name == nullptr || (flags & SQLITE_OPEN_MAIN_DB) != 0 || FitsBase(name)) {
    // The base file takes the block from its start, as if it were alone.
    return base_vfs->xOpen(base_vfs, name, file, flags, out_flags);
  }
  return OpenAliased(name, file, flags, out_flags);
}

int Delete(sqlite3_vfs*, const char* name, int sync_folder) {
  if (sync_folder == 0 || FitsBase(name)) return base_vfs->xDelete(base_vfs, name, sync_folder);
  const int rc = base_vfs->xDelete(base_vfs, name, 0);
  if (rc != SQLITE_OK) return rc;
  // As "unix" does: a folder that cannot be opened is not synced.
  const int folder = OpenFolderOf(name, O_RDONLY);
  if (folder < 0) return SQLITE_OK;
  const bool synced = ::fsync(folder) == 0;
  ::close(folder);
  return synced ? SQLITE_OK : SQLITE_IOERR_DIR_FSYNC;
}

sqlite3_vfs MakeVfs() {
  sqlite3_vfs vfs{};
  vfs.iVersion = base_vfs->iVersion;
  vfs.szOsFile = static_cast<int>(sizeof(AliasedFile)) + base_vfs->szOsFile;
  // The longest path the system takes, without its terminating zero.
  vfs.mxPathname = PATH_MAX - 1;
  vfs.zName = kVfsName;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  Route<&sqlite3_vfs::xAccess, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xFullPathname, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xDlOpen, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xDlError, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xDlSym, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xDlClose, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xRandomness, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xSleep, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xCurrentTime, ToBase>(vfs, *base_vfs);
  Route<&sqlite3_vfs::xGetLastError, ToBase>(vfs, *base_vfs);
  if (vfs.iVersion >= 2) Route<&sqlite3_vfs::xCurrentTimeInt64, ToBase>(vfs, *base_vfs);
  if (vfs.iVersion >= 3) {
    Route<&sqlite3_vfs::xSetSystemCall, ToBase>(vfs, *base_vfs);
    Route<&sqlite3_vfs::xGetSystemCall, ToBase>(vfs, *base_vfs);
    Route<&sqlite3_vfs::xNextSystemCall, ToBase>(vfs, *base_vfs);
  }
  return vfs;
}

}  // namespace

const char* LongPathVfsName() noexcept {
  static const char* const kName = []() -> const char* {
    base_vfs = sqlite3_vfs_find("unix");
    if (base_vfs == nullptr) return nullptr;
    static sqlite3_vfs vfs = MakeVfs();
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kVfsName : nullptr;
  }();
  return kName;
}

}  // namespace tf::dao
