/*
 * Opens a SQLite database file through the layer's long-path VFS, after applying SqliteFileName,
 * and reports every failure, even out-of-memory, only as a returned SQLite code.
 */
#include "tfplatform/dao/sqlite_file.h"

#include <sqlite3.h>

#include <new>
#include <string>

#include "platform/dao/connection.h"
#include "platform/dao/long_path_vfs.h"

namespace tf::dao {

int OpenSqliteFile(std::string_view path, int flags, sqlite3** db) noexcept {
  *db = nullptr;
  try {
    return sqlite3_open_v2(SqliteFileName(path).c_str(), db, flags, LongPathVfsName());
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

}  // namespace tf::dao
