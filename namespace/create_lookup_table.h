// Generating the Lookup Table of a tag file from its resources' tables.
#pragma once

#include <chrono>

#include "tfplatform/com/status.h"

namespace tfs {

class TagFileSession;

// Throws the Lookup Table of the session's open tag file away and makes
// it anew from the Resource, Tag List, Structure and Bounds tables: one entry
// per plain symbol and per elementary block member, with its runtime name
// and server (see namespace/runtime_name_grammar.h). The old table is
// replaced in one transaction, taken before anything is read:
//  - S_OK: replaced;
//  - S_FALSE: replaced, but the tables of some resources could not be read
//    and their entries are missing (each is traced);
//  - E_DATABASEERROR: not replaced, the old table stays as it was (the tag
//    file is read-only or locked past the wait, the Resource table cannot be
//    read, no resource could be read, a storage failure); E_OUTOFMEMORY the
//    same for memory.
// Does nothing and answers S_OK without an open tag file.
//
// `lockWait` is how long it waits for another writer to let go of the tag
// file. A mapping run or another build on a large tag file holds it for
// seconds; the engine layer's default wait would make a build that merely
// queued behind one fail.
inline constexpr std::chrono::milliseconds kLookupTableLockWait{60000};
HRESULT CreateLookUpTable(TagFileSession& session, std::chrono::milliseconds lock_wait = kLookupTableLockWait) noexcept;

}  // namespace tfs
