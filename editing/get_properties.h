// GetProperties of IUpdate2: any set of attributes of one element (a symbol
// or a member of a block symbol's tree) read in one call.
#pragma once

#include <string_view>

#include "session/tag_file_session.h"
#include "tfplatform/com/variant.h"

namespace tfs {

// The element is `element_name` below the tree `cursor` (`full_name` 0) or
// the full element name (see SplitPropertiesElement); `attribute_ids` a
// variant holding an array of 32-bit attribute identifiers. `attributes`
// receives an array of variants, `errors` an array of 32-bit codes, both with
// the bounds of the identifier array: position i holds attribute i's value
// (readable_attributes.h) and 0, or the empty variant and 1 where the
// element's row has no column for the identifier.
//
// S_OK. E_POINTER without `attributes` or `errors`; E_INVALIDITEMLEXICAL,
// E_INVALIDARG for the name (SplitPropertiesElement) or identifiers that are
// no such array; E_NOTAGFILEOPEN; E_ENTRYNOTFOUND for an element the tag file
// does not hold. On these both results are left empty. A database failure
// answers the engine's status, running out of memory E_OUTOFMEMORY, and both
// arrays are still given, filled as far as the reading went. The cause of a
// failure is noted in the session's failure record. Never throws.
HRESULT GetElementProperties(TagFileSession& session, std::string_view cursor, BSTR element_name, LONG full_name,
                             const VARIANT& attribute_ids, VARIANT* attributes, VARIANT* errors) noexcept;

}  // namespace tfs
