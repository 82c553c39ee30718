#include "engineering/attribute_arguments.h"

#include <limits>
#include <new>

namespace tfs {

namespace {

// The array a variant holds directly or by reference, with its element type;
// null when it holds none.
SAFEARRAY* HeldArray(const VARIANT& value, VARTYPE& element_type) {
  // A script engine passes a variable as a reference to its variant.
  if (V_VT(&value) == (VT_BYREF | VT_VARIANT)) {
    const VARIANT* variable = V_VARIANTREF(&value);
    if (variable == nullptr || V_VT(variable) == (VT_BYREF | VT_VARIANT)) return nullptr;
    return HeldArray(*variable, element_type);
  }
  const VARTYPE type = V_VT(&value);
  if ((type & VT_ARRAY) == 0) return nullptr;
  element_type = static_cast<VARTYPE>(type & VT_TYPEMASK);
  if ((type & VT_BYREF) != 0) return V_ARRAYREF(&value) != nullptr ? *V_ARRAYREF(&value) : nullptr;
  return V_ARRAY(&value);
}

// The bounds of a one-dimensional array; false for any other shape.
bool VectorBounds(SAFEARRAY* array, LONG& lower, LONG& upper) {
  if (array == nullptr || SafeArrayGetDim(array) != 1) return false;
  return SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) && SUCCEEDED(SafeArrayGetUBound(array, 1, &upper));
}

// An identifier held in a variant element: any integer type within LONG.
bool IntegerOf(const VARIANT& element, LONG& id) {
  VARIANT view = element;
  if (V_VT(&element) == (VT_BYREF | VT_VARIANT)) {
    if (V_VARIANTREF(&element) == nullptr) return false;
    view = *V_VARIANTREF(&element);
  }
  switch (V_VT(&view)) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_BYREF | VT_I2:
    case VT_BYREF | VT_I4: {
      tf::Variant converted;
      if (FAILED(VariantChangeType(converted.Get(), &view, 0, VT_I4))) return false;
      id = V_I4(converted.Get());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

HRESULT ReadAttributeIds(const VARIANT& ids, AttributeIds& out) noexcept {
  out = AttributeIds{};
  VARTYPE element_type = VT_EMPTY;
  SAFEARRAY* array = HeldArray(ids, element_type);
  LONG lower = 0;
  LONG upper = -1;
  if (!VectorBounds(array, lower, upper)) return E_INVALIDARG;
  if (element_type != VT_I4 && element_type != VT_VARIANT) return E_INVALIDARG;
  try {
    out.lower_bound = lower;
    out.ids.reserve(static_cast<std::size_t>(static_cast<long long>(upper) - lower + 1));
    for (LONG index = lower; index <= upper; ++index) {
      void* element = nullptr;
      if (FAILED(SafeArrayPtrOfIndex(array, &index, &element)) || element == nullptr) return E_INVALIDARG;
      LONG id = 0;
      if (element_type == VT_I4) {
        id = *static_cast<const LONG*>(element);
      } else if (!IntegerOf(*static_cast<const VARIANT*>(element), id)) {
        out = AttributeIds{};
        return E_INVALIDARG;
      }
      out.ids.push_back(id);
      if (index == std::numeric_limits<LONG>::max()) break;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    out = AttributeIds{};
    return E_OUTOFMEMORY;
  }
}

HRESULT ReadAttributePairs(const VARIANT& ids, const VARIANT& values, std::vector<AttributePair>& pairs) noexcept {
  pairs.clear();
  AttributeIds read_ids;
  const HRESULT status = ReadAttributeIds(ids, read_ids);
  if (FAILED(status)) return status;
  VARTYPE element_type = VT_EMPTY;
  SAFEARRAY* array = HeldArray(values, element_type);
  LONG lower = 0;
  LONG upper = -1;
  if (!VectorBounds(array, lower, upper) || element_type != VT_VARIANT) return E_INVALIDARG;
  if (lower != read_ids.lower_bound ||
      static_cast<long long>(upper) - lower + 1 != static_cast<long long>(read_ids.ids.size())) {
    return E_INVALIDARG;
  }
  try {
    pairs.reserve(read_ids.ids.size());
    LONG index = lower;
    for (const LONG id : read_ids.ids) {
      void* element = nullptr;
      if (FAILED(SafeArrayPtrOfIndex(array, &index, &element)) || element == nullptr) {
        pairs.clear();
        return E_INVALIDARG;
      }
      AttributePair pair;
      pair.id = id;
      const HRESULT copied = VariantCopyInd(pair.value.Get(), static_cast<const VARIANT*>(element));
      if (FAILED(copied)) {
        pairs.clear();
        return copied == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_INVALIDARG;
      }
      pairs.push_back(std::move(pair));
      ++index;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    pairs.clear();
    return E_OUTOFMEMORY;
  }
}

HRESULT AttributeValueAs(const VARIANT& value, VARTYPE type, tf::Variant& out) noexcept {
  const HRESULT status = VariantChangeType(out.Put(), &value, 0, type);
  if (SUCCEEDED(status)) return S_OK;
  return status == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_INVALIDARG;
}

}  // namespace tfs
