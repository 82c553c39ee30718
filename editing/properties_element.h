// The element that GetProperties and PutProperties name, and the rows that
// hold it: a symbol (two elements) in its resource's Tag List, a member of a
// block symbol's tree (three or more) in the resource's Structure table.
#pragma once

#include <string_view>

#include "editing/cursor_element.h"
#include "session/failure_record.h"
#include "store/structure_record_set.h"
#include "tfplatform/com/types.h"

namespace tfs {

// The element name split into `element`: with `full_name` 0 the tree cursor,
// "/" and `element_name` (at the root a name that begins with "/", which
// cannot be split), else `element_name` alone. S_OK; E_INVALIDITEMLEXICAL
// for a name that cannot be split, E_INVALIDARG for one of fewer than two
// elements, the cause noted in `failures`. Throws only std::bad_alloc.
HRESULT SplitPropertiesElement(std::string_view cursor, std::string_view element_name, LONG full_name,
                               CursorElement& element, FailureRecord& failures);

// Opens `rows` on the element's resource's Structure table in ID order and
// puts it on the row the whole element path names: at two elements the
// symbol's level-1 row, at more the member's row inside that symbol's tree.
// False when the tree holds no such row. An engine error raises: a search
// that could not be made is no missing row.
bool FindPathRow(const CursorElement& element, CStructureRecordSet& rows);

}  // namespace tfs
