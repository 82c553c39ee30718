/*
 * Turns a dimensions VARIANT into (low, high) pairs, one per array dimension. A referenced variant
 * is unwrapped first; an empty or left-out value means no dimensions. Otherwise the value must be
 * a two-dimensional 32-bit integer array whose second dimension has exactly two entries, and each
 * index of the first dimension is read as one pair. On every failure the output vector is left
 * empty.
 */
#include "engineering/dimensions_argument.h"

#include <cstdint>
#include <new>

namespace tfs {

namespace {

// The array `value` holds as 32-bit integers, or null.
SAFEARRAY* IntegerArrayOf(const VARIANT& value) noexcept {
  if (V_VT(&value) == (VT_ARRAY | VT_I4)) return V_ARRAY(&value);
  if (V_VT(&value) == (VT_BYREF | VT_ARRAY | VT_I4)) {
    // A by-reference array whose pointer is null counts as no array.
    return V_ARRAYREF(&value) != nullptr ? *V_ARRAYREF(&value) : nullptr;
  }
  return nullptr;
}

// Whether the array's own element type is the 32-bit integer (an array made
// without a recorded type is taken by its element size).
bool HoldsIntegers(SAFEARRAY* array) noexcept {
  if (SafeArrayGetElemsize(array) != sizeof(LONG)) return false;
  VARTYPE element = VT_EMPTY;
  // When the element type cannot be read, the size check alone decides.
  return FAILED(SafeArrayGetVartype(array, &element)) || element == VT_I4;
}

// The number of elements between two bounds, inclusive.
std::int64_t Span(LONG lower, LONG upper) noexcept { return std::int64_t{upper} - std::int64_t{lower} + 1; }

}  // namespace

HRESULT ReadDimensionsArgument(const VARIANT& value, std::vector<ArrayDimension>& dimensions) noexcept {
  dimensions.clear();
  const VARIANT* held = &value;
  if (V_VT(held) == (VT_BYREF | VT_VARIANT)) {
    held = V_VARIANTREF(held);
    if (held == nullptr) return E_INVALIDARG;
  }
  if (V_VT(held) == VT_EMPTY) return S_OK;
  if (V_VT(held) == VT_ERROR && V_ERROR(held) == DISP_E_PARAMNOTFOUND) return S_OK;

  SAFEARRAY* array = IntegerArrayOf(*held);
  if (array == nullptr || SafeArrayGetDim(array) != 2 || !HoldsIntegers(array)) return E_INVALIDARG;
  LONG first_lower = 0;
  LONG first_upper = 0;
  LONG pair_lower = 0;
  LONG pair_upper = 0;
  if (FAILED(SafeArrayGetLBound(array, 1, &first_lower)) || FAILED(SafeArrayGetUBound(array, 1, &first_upper)) ||
      FAILED(SafeArrayGetLBound(array, 2, &pair_lower)) || FAILED(SafeArrayGetUBound(array, 2, &pair_upper))) {
    return E_INVALIDARG;
  }
  // Span works in 64 bits, so extreme LONG bounds cannot overflow; bounds 0 to 1 give 2 and pass.
  if (Span(pair_lower, pair_upper) != 2) return E_INVALIDARG;
  const std::int64_t count = Span(first_lower, first_upper);
  // An empty first dimension (upper one below lower) gives a count of 0: no dimensions and S_OK.
  if (count < 0 || count > static_cast<std::int64_t>(kMaxArrayDimensions)) return E_INVALIDARG;

  try {
    dimensions.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
      // The pair's lower bound index selects low and its upper bound index selects high; with pair
      // bounds 1 to 2, column 1 is low and column 2 is high.
      LONG indices[2] = {static_cast<LONG>(first_lower + i), pair_lower};
      ArrayDimension dimension;
      HRESULT hr = SafeArrayGetElement(array, indices, &dimension.low);
      if (SUCCEEDED(hr)) {
        indices[1] = pair_upper;
        hr = SafeArrayGetElement(array, indices, &dimension.high);
      }
      if (FAILED(hr)) {
        dimensions.clear();
        return hr;
      }
      dimensions.push_back(dimension);
    }
  } catch (const std::bad_alloc&) {
    dimensions.clear();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace tfs
