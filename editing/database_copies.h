// Compacted copies of a closed tag file under new names: the copy a tool
// asks for and its companion whose name ends in "ssd".
#pragma once

#include <functional>
#include <string>

#include "tfplatform/com/types.h"

namespace tfs {

// Causes returned when a file standing at a copy's name cannot be deleted
// to make room for it.
inline constexpr HRESULT kCopyTargetHeld = 1;      // held open, or it may not be written
inline constexpr HRESULT kCopyTargetNotAFile = 2;  // a folder or another kind of entry

// Deletes the tag file at a path that exists on disk: S_OK when nothing is
// left there, else a failure with the file left as it was.
using TagFileDeleter = std::function<HRESULT(const std::string& path)>;

// Writes the copies of the tag file `open_file` (as it stands on disk, not
// open in this process) named by `database_name`: with `full_copy`, one under
// the name itself, and for both one under the name whose last three
// characters are "ssd". Both names are upper-cased; a name that is the open
// file's own, without regard to case, is skipped. Each copy is written aside
// and renamed into place once whole, so that its name never holds a partial
// copy; a file already there is deleted through `delete_file` only then.
// Answers S_OK, a cause above, or E_CREATEDATABASEFAILED, and why it failed
// in `cause`.
HRESULT WriteDatabaseCopies(const std::string& open_file, const std::string& database_name, bool full_copy,
                            const TagFileDeleter& delete_file, std::string& cause) noexcept;

}  // namespace tfs
