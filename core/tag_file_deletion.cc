#include "core/tag_file_deletion.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "tfplatform/dao/sqlite_file.h"

namespace tfs {

namespace {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// Whether another connection holds the database file open. The probe runs
// in exclusive locking mode: a database in write-ahead-log mode then needs
// the exclusive lock of the file itself before it reads anything, and every
// open connection to it holds a shared lock for its whole life, so the lock
// is refused exactly while another connection is open. The lock is kept by
// `probe` until it is closed.
bool IsHeldOpen(sqlite3* probe) {
  sqlite3_busy_timeout(probe, 0);
  if (sqlite3_exec(probe, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  const int rc = sqlite3_exec(probe, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  const int primary = rc & 0xff;
  // Any other failure (a file that is no database, say) means that no
  // database connection can hold it.
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

HRESULT DeleteTagFile(const std::string& path) noexcept {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? S_OK : E_ACCESSDENIED;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return E_ACCESSDENIED;

  // Opened read-write: the write lock needs it, and a file that may not be
  // written may not be deleted either. Opened as the engine opens it, so
  // that the probe locks this file whatever its name looks like.
  sqlite3* raw = nullptr;
  const int rc = tf::dao::OpenSqliteFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &raw);
  std::unique_ptr<sqlite3, SqliteCloser> probe(raw);
  if (rc != SQLITE_OK) return E_ACCESSDENIED;
  if (IsHeldOpen(probe.get())) return E_ACCESSDENIED;

  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return E_ACCESSDENIED;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    try {
      ::unlink((path + suffix).c_str());
    } catch (...) {
      // Without memory for the name the companion stays; a new database
      // made here removes stale companions itself.
    }
  }
  // Closing the probe after the unlink touches only the removed file: its
  // log is gone by name already.
  return S_OK;
}

}  // namespace tfs
