// The SQLite VFS of the layer: SQLite's "unix" VFS with room for paths as
// long as Linux allows.
//
// "unix" declares paths of at most 512 bytes, and SQLite keeps 8 of them for
// the "-journal" name, so it refuses every database whose full path is longer
// than 504 bytes. This VFS declares the longest path Linux takes (PATH_MAX
// less the terminating zero, 4095 bytes): a database's full path may be up to
// 4087 bytes, so that its journal's name still fits. Everything is done by
// "unix" itself (called as
// "unix", so its own buffers keep the sizes it expects), except that a
// journal or log whose name is longer than "unix" takes is opened under a
// short name that reaches the same file (see long_path_vfs.cc).
#pragma once

namespace tf::dao {

// The name under which the VFS is registered (on the first call; never as
// the process's default VFS), to be given to every sqlite3_open_v2 of a
// database file. Null when SQLite has no "unix" VFS: SQLite's default then
// serves.
const char* LongPathVfsName() noexcept;

}  // namespace tf::dao
