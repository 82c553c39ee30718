/*
 * SafeArray owns one SAFEARRAY and hands it to SafeArrayDestroy when replaced. The factories wrap
 * SafeArrayCreate and SafeArrayCreateVector. Bound queries return 0 on failure, so 0 also stands
 * for a missing array or a bad dim.
 */
#include "tfplatform/com/unique_safearray.h"

namespace tf {

SafeArray SafeArray::Adopt(SAFEARRAY* array) {
  SafeArray result;
  result.array_ = array;
  return result;
}

SafeArray SafeArray::CreateVector(VARTYPE vt, LONG lower_bound, ULONG count) {
  return Adopt(SafeArrayCreateVector(vt, lower_bound, count));
}

SafeArray SafeArray::Create2D(VARTYPE vt, LONG lower_bound1, ULONG count1, LONG lower_bound2, ULONG count2) {
  // Bounds go leftmost first: Create2D(vt, 0, 3, 1, 4) makes a leftmost dimension of 3 elements
  // from 0.
  SAFEARRAYBOUND bounds[2] = {{count1, lower_bound1}, {count2, lower_bound2}};
  return Adopt(SafeArrayCreate(vt, 2, bounds));
}

SafeArray& SafeArray::operator=(SafeArray&& other) noexcept {
  if (this != &other) Reset(other.Detach());
  return *this;
}

void SafeArray::Reset(SAFEARRAY* adopt) {
  SAFEARRAY* old = std::exchange(array_, adopt);
  // Re-adopting the pointer already held must not destroy it.
  if (old != nullptr && old != adopt) SafeArrayDestroy(old);
}

LONG SafeArray::LowerBound(UINT dim) const {
  LONG bound = 0;
  return SUCCEEDED(SafeArrayGetLBound(array_, dim, &bound)) ? bound : 0;
}

LONG SafeArray::UpperBound(UINT dim) const {
  LONG bound = 0;
  return SUCCEEDED(SafeArrayGetUBound(array_, dim, &bound)) ? bound : 0;
}

ULONG SafeArray::Count(UINT dim) const {
  LONG lower = 0, upper = 0;
  if (FAILED(SafeArrayGetLBound(array_, dim, &lower)) || FAILED(SafeArrayGetUBound(array_, dim, &upper))) return 0;
  // Computed in 64 bits: lower 1 and upper 4 give 4.
  return static_cast<ULONG>(std::int64_t{upper} - lower + 1);
}

}  // namespace tf
