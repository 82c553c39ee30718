// The dimensions argument of the member appends: the array bounds of a new
// member, one (low, high) pair per array dimension.
#pragma once

#include <cstddef>
#include <vector>

#include "tfplatform/com/variant.h"

namespace tfs {

struct ArrayDimension {
  LONG low = 0;
  LONG high = 0;
};

// A member has at most this many dimensions: their number is stored in a
// byte.
inline constexpr std::size_t kMaxArrayDimensions = 255;

// Reads `value` into `dimensions`, first dimension first. No dimensions for
// an empty variant or a left-out argument (VT_ERROR with
// DISP_E_PARAMNOTFOUND). Otherwise the variant holds, directly or by
// reference (also through a referenced variant), a two-dimensional array of
// 32-bit integers: each index of its first dimension is one array
// dimension, and its second dimension holds exactly the pair low, high.
// E_INVALIDARG for anything else (another type, a null array, one or three
// dimensions, a second dimension of another length, more than
// kMaxArrayDimensions rows); an element that cannot be read gives the array
// access's status.
HRESULT ReadDimensionsArgument(const VARIANT& value, std::vector<ArrayDimension>& dimensions) noexcept;

}  // namespace tfs
