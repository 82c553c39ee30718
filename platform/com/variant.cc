// VariantInit, VariantClear, VariantCopy, VariantCopyInd and the type rules
// they share with the array functions.
#include <cstring>

#include "platform/com/variant_internal.h"
#include "tfplatform/com/dispatch.h"

namespace tf::com_detail {

// Gives the byte width used when copying a by-reference target or an array element. A width of 0
// means the type is not held by value, which IsArrayElementType and IsValidVariantType treat as
// not allowed. VT_BOOL is 2 bytes because a VARIANT_BOOL is 16 bits, and VT_CY, VT_DATE and VT_I8
// are 8.
std::size_t ValueSize(VARTYPE base) {
  switch (base) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT:
      return 4;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    case VT_I8:
    case VT_UI8:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);  // an interface pointer
    default:
      return 0;
  }
}

// VT_VARIANT has no width here but is still accepted, so an array of variants and a reference to a
// variant both pass.
bool IsArrayElementType(VARTYPE base) { return ValueSize(base) != 0 || base == VT_VARIANT; }

// Splits the type into its base and its flag bits, and any flag other than VT_ARRAY and VT_BYREF
// rejects it. With either flag the base must be an element type, so VT_BYREF|VT_I4 and
// VT_ARRAY|VT_VARIANT pass while VT_ARRAY|VT_EMPTY fails. Without flags, VT_VARIANT alone fails
// because it has no width.
bool IsValidVariantType(VARTYPE vt) {
  const auto base = static_cast<VARTYPE>(vt & VT_TYPEMASK);
  const auto flags = static_cast<VARTYPE>(vt & ~VT_TYPEMASK);
  if ((flags & ~(VT_ARRAY | VT_BYREF)) != 0) return false;
  if ((flags & VT_ARRAY) != 0 || (flags & VT_BYREF) != 0) return IsArrayElementType(base);
  return base == VT_EMPTY || base == VT_NULL || ValueSize(base) != 0;
}

// Copies by byte length rather than character count, so a 5-byte string stays 5 bytes. *copy is
// nulled first, so a failed allocation leaves no stale pointer.
HRESULT CopyBstr(BSTR source, BSTR* copy) {
  *copy = nullptr;
  if (source == nullptr) return S_OK;
  *copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
  return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The struct copy brings every plain value over at once, and the owned parts are then replaced or
// referenced: arrays and strings get new storage and interfaces get an extra reference. A
// by-reference variant shares its target and takes nothing. If the array or string copy fails, the
// destination is reset so that it does not keep the source's pointer, which a later clear would
// free.
HRESULT CopyVariantInto(VARIANT* destination, const VARIANT& source) {
  if (!IsValidVariantType(source.vt)) {
    VariantInit(destination);
    return DISP_E_BADVARTYPE;
  }
  *destination = source;
  if ((source.vt & VT_BYREF) != 0) return S_OK;
  HRESULT hr = S_OK;
  if ((source.vt & VT_ARRAY) != 0) {
    hr = SafeArrayCopy(source.parray, &destination->parray);
  } else if (source.vt == VT_BSTR) {
    hr = CopyBstr(source.bstrVal, &destination->bstrVal);
  } else if (source.vt == VT_UNKNOWN) {
    if (source.punkVal != nullptr) source.punkVal->AddRef();
  } else if (source.vt == VT_DISPATCH) {
    if (source.pdispVal != nullptr) source.pdispVal->AddRef();
  }
  if (FAILED(hr)) VariantInit(destination);
  return hr;
}

// A variant that is not a reference comes back as a shallow copy. Otherwise the flag is stripped
// and the target's bytes become the view.
HRESULT Dereference(const VARIANT& source, VARIANT& view) {
  if ((source.vt & VT_BYREF) == 0) {
    view = source;
    return S_OK;
  }
  if (source.byref == nullptr) return E_INVALIDARG;
  const auto vt = static_cast<VARTYPE>(source.vt & ~VT_BYREF);
  if (vt == VT_VARIANT) {
    // At most one level of VT_BYREF|VT_VARIANT is followed. The inner variant may itself be a
    // reference of another type, which the recursive call resolves: a reference to a variant
    // holding VT_BYREF|VT_BSTR yields a VT_BSTR view.
    const VARIANT& inner = *source.pvarVal;
    if (inner.vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
    if (!IsValidVariantType(inner.vt)) return DISP_E_BADVARTYPE;
    return Dereference(inner, view);
  }
  // The view is reset so that the bytes beyond the copied width read as 0, because a
  // VT_BYREF|VT_I2 fills only the first 2 bytes of the value.
  VariantInit(&view);
  view.vt = vt;
  // For arrays the view takes the referenced array pointer itself, not a copy of the array.
  if ((vt & VT_ARRAY) != 0)
    view.parray = *source.pparray;
  else
    std::memcpy(&view.llVal, source.byref, ValueSize(vt));
  return S_OK;
}

}  // namespace tf::com_detail

using tf::com_detail::IsValidVariantType;

extern "C" {

// Zeroes the reserved words and the 8-byte value, so a fresh variant is empty and reads as 0.
void VariantInit(VARIANTARG* v) {
  if (v == nullptr) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

// On an invalid type or a failed array destroy, the variant is left unchanged and the error is
// returned. A reference owns nothing, so it is only reset, and types with no owned storage fall to
// the default case.
HRESULT VariantClear(VARIANTARG* v) {
  if (v == nullptr) return E_INVALIDARG;
  if (!IsValidVariantType(v->vt)) return DISP_E_BADVARTYPE;
  if ((v->vt & VT_BYREF) != 0) {
    VariantInit(v);
    return S_OK;
  }
  if ((v->vt & VT_ARRAY) != 0) {
    if (v->parray != nullptr) {
      const HRESULT hr = SafeArrayDestroy(v->parray);
      if (FAILED(hr)) return hr;
    }
    VariantInit(v);
    return S_OK;
  }
  // Empty the variant before releasing: the object's release may reach back
  // into whoever holds this variant.
  const VARIANT old = *v;
  VariantInit(v);
  switch (old.vt) {
    case VT_BSTR:
      SysFreeString(old.bstrVal);
      break;
    case VT_UNKNOWN:
      if (old.punkVal != nullptr) old.punkVal->Release();
      break;
    case VT_DISPATCH:
      if (old.pdispVal != nullptr) old.pdispVal->Release();
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  if (!IsValidVariantType(source->vt)) return DISP_E_BADVARTYPE;
  // Any error up to here leaves the destination untouched, and copying a variant onto itself
  // changes nothing.
  if (destination == source) return S_OK;
  // Copy before clearing: the source may live inside what the destination owns.
  VARIANT copy;
  HRESULT hr = tf::com_detail::CopyVariantInto(&copy, *source);
  if (FAILED(hr)) return hr;
  hr = VariantClear(destination);
  // If clearing the destination fails, the new copy is freed and the destination keeps its old
  // value.
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *destination = copy;
  return S_OK;
}

// A by-reference source becomes an owned value of the target's type: VT_BYREF|VT_BSTR gives a
// VT_BSTR with its own string. Any other source is copied as VariantCopy copies it.
HRESULT VariantCopyInd(VARIANT* destination, const VARIANTARG* source) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  if (!IsValidVariantType(source->vt)) return DISP_E_BADVARTYPE;
  if ((source->vt & VT_BYREF) == 0) return VariantCopy(destination, source);
  VARIANT view;
  HRESULT hr = tf::com_detail::Dereference(*source, view);
  if (FAILED(hr)) return hr;
  VARIANT copy;
  hr = tf::com_detail::CopyVariantInto(&copy, view);
  if (FAILED(hr)) return hr;
  hr = VariantClear(destination);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *destination = copy;
  return S_OK;
}

}  // extern "C"
