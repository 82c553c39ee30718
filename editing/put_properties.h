// PutProperties of IUpdate2: any set of attributes of one element (a symbol
// or a member of a block symbol's tree) written in one call, as one write of
// the tag file: all of it lands or none.
#pragma once

#include <string_view>

#include "session/tag_file_session.h"
#include "tfplatform/com/variant.h"

namespace tfs {

// The element is named as for GetElementProperties; `attribute_ids` and
// `attributes` are parallel arrays of identifiers and values with the same
// bounds, read as the shared attribute reader reads them (a value of another
// type than its attribute takes is not written and gives code 2, unknown
// identifiers are ignored). `errors` receives an array of 32-bit codes with
// the bounds of the identifier array once the arrays were read.
//
// A symbol's Tag List row is written, and, when its Data Type after the
// write is 64 (a block), its level-1 Structure row too; a member's Structure
// row is written, and its Bounds rows when both bounds arrays are given,
// dimension by dimension counted from 1. EU limits are held inside the range
// of the row's Data Type after the write; Updated is set to 1.
//
// S_OK. E_POINTER without `errors`. E_INVALIDARG (nothing written, `errors`
// left empty) for arrays that are not such arrays, do not pair up, or hold an
// EU value or a date that is no finite number; after `errors` is given:
// E_INVALIDITEMLEXICAL, E_INVALIDARG for the name (SplitPropertiesElement),
// E_INVALIDARG for bounds given for a symbol (it has no member row for them),
// E_NOTAGFILEOPEN, E_ENTRYNOTFOUND for an element the tag file does not hold
// (a symbol is looked for in the Tag List alone; a block symbol's level-1 row
// must exist), E_BOUNDSINCOMPLETE for one bounds array without the other, the
// engine's status for a database failure (3260 when another writer holds
// the file past the lock wait), E_OUTOFMEMORY. A failure writes nothing. The
// cause of a failure is noted in the session's failure record. Never throws.
HRESULT PutElementProperties(TagFileSession& session, std::string_view cursor, BSTR element_name, LONG full_name,
                             const VARIANT& attribute_ids, const VARIANT& attributes, VARIANT* errors) noexcept;

}  // namespace tfs
