// Opening a database file with SQLite itself, as the engine access layer
// opens it, for code that must reach SQLite below the layer's objects (the
// lock probe before a tag file is deleted).
#pragma once

#include <string_view>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

struct sqlite3;

namespace tf::dao {

// sqlite3_open_v2 of the file at `path` with `flags`: the path names that
// file and nothing else (a name that begins with "file:" is no URI), and
// paths as long as the layer takes work. Answers SQLite's result code and
// sets `*db` as sqlite3_open_v2 does (close it with sqlite3_close_v2 on
// failure too).
int OpenSqliteFile(std::string_view path, int flags, sqlite3** db) noexcept;

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
