/*
 * Reads a collection's Item argument from a variant into ItemArgument. One VT_VARIANT by-reference
 * wrapper is unwrapped first; then only 16-bit or 32-bit integers and BSTRs are accepted, held
 * directly or by reference.
 */
#include "engineering/item_argument.h"

#include <new>

#include "tfplatform/com/text.h"

namespace tfs {

namespace {

// The variant a by-reference variant points to, or the variant itself.
const VARIANT* Dereferenced(const VARIANT& value) {
  // Only one level is unwrapped. A null pvarVal comes back as null, and the caller rejects it.
  if (V_VT(&value) == (VT_VARIANT | VT_BYREF)) return value.pvarVal;
  return &value;
}

}  // namespace

HRESULT ReadItemArgument(const VARIANT& value, ItemArgument& argument) noexcept {
  const VARIANT* held = Dereferenced(value);
  if (held == nullptr) return E_INVALIDARG;
  const bool by_reference = V_ISBYREF(held);
  // A by-reference variant with a null pointer is rejected before any dereference.
  if (by_reference && held->byref == nullptr) return E_INVALIDARG;
  // Masking VT_BYREF lets each case take both forms. VT_ARRAY is not masked, so arrays fall to
  // default.
  switch (V_VT(held) & ~VT_BYREF) {
    case VT_I2:
      argument.by_index = true;
      argument.index = by_reference ? *held->piVal : held->iVal;
      return S_OK;
    case VT_I4:
      argument.by_index = true;
      argument.index = by_reference ? *held->plVal : held->lVal;
      return S_OK;
    case VT_BSTR:
      try {
        // by_index is cleared before the conversion, so it stays cleared even when the conversion
        // fails.
        argument.by_index = false;
        argument.name = tf::BstrToUtf8(by_reference ? *held->pbstrVal : held->bstrVal);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      } catch (...) {
        return E_INVALIDARG;
      }
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

}  // namespace tfs
