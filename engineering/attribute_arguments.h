// The (AttributeIDs, Attributes) arguments of the operations that take a
// row's columns as parallel arrays: element i of the identifier array names
// the column that element i of the value array holds.
//
// AttributeIDs is a variant holding (directly, by reference, or as a
// reference to a variant holding it, as script engines pass variables) a
// one-dimensional array of 32-bit integers, or of variants each holding an
// integer that fits in 32 bits (what a script engine passes). Attributes is
// a variant holding (in the same ways) a one-dimensional array of variants with exactly the bounds of the identifier
// array. The arrays stay the caller's: what is read is copied.
#pragma once

#include <vector>

#include "tfplatform/com/unique_variant.h"
#include "tfplatform/com/variant.h"

namespace tfs {

struct AttributeIds {
  LONG lower_bound = 0;
  std::vector<LONG> ids;  // from the lower bound up
};

struct AttributePair {
  LONG id = 0;
  tf::Variant value;  // a copy, by-reference values followed
};

// S_OK; E_INVALIDARG when `ids` is not such an array; E_OUTOFMEMORY.
HRESULT ReadAttributeIds(const VARIANT& ids, AttributeIds& out) noexcept;

// The pairs in array order. S_OK; E_INVALIDARG when either argument is not
// such an array or the bounds differ (`pairs` is then empty); E_OUTOFMEMORY.
HRESULT ReadAttributePairs(const VARIANT& ids, const VARIANT& values, std::vector<AttributePair>& pairs) noexcept;

// `value` converted to `type` (VT_I4, VT_R8, VT_DATE or VT_BSTR) by the
// runtime's conversion rules: a number in a text is read, a double is rounded
// to an integer, an empty value gives 0 or the empty text. E_INVALIDARG for a
// value that does not convert (null, an array, an object, a number out of
// range, a text that is no number); E_OUTOFMEMORY.
HRESULT AttributeValueAs(const VARIANT& value, VARTYPE type, tf::Variant& out) noexcept;

}  // namespace tfs
