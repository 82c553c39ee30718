// The conversion of one attribute value the way the symbol table's attribute
// calls take it; the arrays themselves are read by store/attribute_arrays.h.
#pragma once

#include "tfplatform/com/unique_variant.h"
#include "tfplatform/com/variant.h"

namespace tfs {

// `value` converted to `type` (VT_I4, VT_R8, VT_DATE or VT_BSTR) by the
// runtime's conversion rules: a number in a text is read, a double is rounded
// to an integer, an empty value gives 0 or the empty text. E_INVALIDARG for a
// value that does not convert (null, an array, an object, a number out of
// range, a text that is no number); E_OUTOFMEMORY.
HRESULT AttributeValueAs(const VARIANT& value, VARTYPE type, tf::Variant& out) noexcept;

}  // namespace tfs
