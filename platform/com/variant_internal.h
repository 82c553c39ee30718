// Helpers shared by the variant and array functions.
#pragma once

#include <cstddef>

#include "tfplatform/com/variant.h"

namespace tf::com_detail {

// The bytes one value of a plain or pointer type takes (in a by-reference
// target or an array element); 0 for EMPTY, NULL and types we do not hold.
std::size_t ValueSize(VARTYPE base);

// A type a variant may hold (see variant.h).
bool IsValidVariantType(VARTYPE vt);
// A type an array may hold as its elements.
bool IsArrayElementType(VARTYPE base);

// A new text with the same bytes (odd byte lengths included); null stays null.
HRESULT CopyBstr(BSTR source, BSTR* copy);

// Deep copy of a variant into raw storage that owns nothing yet; on failure
// the storage is left empty.
HRESULT CopyVariantInto(VARIANT* destination, const VARIANT& source);

// The value a by-reference variant points at, as a variant that borrows
// everything it holds (never clear it). A value that is not by reference is
// returned as it is. One VT_BYREF|VT_VARIANT is followed; one pointing at
// another is E_INVALIDARG, and so is a null reference.
HRESULT Dereference(const VARIANT& source, VARIANT& view);

}  // namespace tf::com_detail
