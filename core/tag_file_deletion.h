// Deleting a tag file so that a new one can take its place.
#pragma once

#include <string>

#include "tfplatform/com/status.h"

namespace tfs {

// Deletes the tag file at `path` (a path as it stands on disk, already
// resolved) with its "-wal", "-shm" and "-journal" companions, so that a new
// database made there never meets a stale log.
//
// The file's lock is taken first, as an exclusive database lock: a file that
// a connection of this process or of another one holds open cannot be
// deleted. Returns S_OK when nothing is left at `path` (also when nothing was
// there), else E_ACCESSDENIED: the file is held open, is not a file (a
// folder), cannot be opened for writing, or cannot be removed. The file is
// left as it was in every failing case.
HRESULT DeleteTagFile(const std::string& path) noexcept;

}  // namespace tfs
