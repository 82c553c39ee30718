// Inserting an element anywhere in a tag file by its full element name, with
// a set of attributes: a symbol of a resource's Tag List (two elements), or a
// member of a block's tree (three or more), placed among its container's
// members by its Offset, the rows behind it moved up by one ID.
#pragma once

#include <string>

#include "session/failure_record.h"
#include "tfplatform/com/variant.h"
#include "tfplatform/dao/database.h"

namespace tfs {

// The whole insert is one write under the tag file's write lock: it lands
// whole or not at all (joining an open batch as a part of it). `errors`
// receives one code per attribute position (0 taken or ignored, 2 wrong
// variant type) with the identifier array's bounds once the arrays are read.
//
// E_POINTER without `errors`. E_INVALIDARG, nothing written and `errors`
// empty, for attribute arrays that are not of the kinds
// store/attribute_arrays.h reads, do not pair up or hold a value no row can
// take; E_INVALIDARG with `errors` given for bounds with a two-element name
// (a symbol has no Structure row for them), a member without an Offset, and
// a container path that ends in an elementary member (its row's Data Type is
// neither STRUCT nor BLOCK). E_INVALIDITEMLEXICAL for a name that cannot be
// split, E_FAIL for one of a single element; E_ENTRYNOTFOUND for an empty
// Structure table or a container path it does not hold; E_BOUNDSINCOMPLETE
// when only one bounds list is given; the engine's status for a database
// failure (a missing resource, a name taken, the write lock held past the
// wait); E_OUTOFMEMORY. Causes are noted in `failures` when given.
HRESULT InsertSymbol(tf::dao::Database& database, const std::string& element_name, const VARIANT& attribute_ids,
                     const VARIANT& attributes, VARIANT* errors, FailureRecord* failures) noexcept;

}  // namespace tfs
