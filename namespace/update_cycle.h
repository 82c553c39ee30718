// The update cycle of a mapping run, around the rewriting of a tag file's
// symbols and members: every row's Updated column is cleared first, each
// writer sets it to 1, and the rows that stayed at 0 are swept per resource.
#pragma once

#include <string_view>

#include "session/tag_file_session.h"
#include "tfplatform/com/bstr.h"
#include "tfplatform/dao/database.h"

namespace tfs::update_cycle {

// Sets Updated = 0 in every table whose name begins (case-sensitively) with
// "Structure" or "Tag List", in the engine's table order. A table that fails
// (no Updated column, say) is left as it was and the next one taken. Never
// throws.
void ClearUpdateFlags(tf::dao::Database& database) noexcept;

// Deletes the rows with Updated = 0 from the tables named exactly
// "Structure " + resource and "Tag List " + resource (case-sensitive), unless
// the resource is symbolic (Vext Path exactly "<Symbolic>"): symbolic rows
// are edited by hand and have no controller program to be refreshed from.
// The bounds of deleted Structure rows go with them (the relation's
// cascade). A table that is missing, whose Resource row cannot be read or
// whose sweep fails is left as it was. Never throws.
void DeleteRelicts(tf::dao::Database& database, std::string_view resource) noexcept;

// The two as operations of the session's open tag file, each committed on
// its own: S_OK in every case, also without an open tag file (then they do
// nothing); a failure inside is not reported.
HRESULT ClearUpdateFlags(TagFileSession& session) noexcept;
HRESULT DeleteRelicts(TagFileSession& session, BSTR resource) noexcept;

}  // namespace tfs::update_cycle
