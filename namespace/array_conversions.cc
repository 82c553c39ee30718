#include "namespace/array_conversions.h"

#include <cstdint>
#include <new>

#include "tfplatform/com/bstr.h"
#include "tfplatform/com/status.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"

namespace tfs {

namespace {

// The array a variant of VT_ARRAY | element (or its by-reference form) holds;
// null when it holds none.
SAFEARRAY* HeldArray(const VARIANT& value, VARTYPE element) noexcept {
  if (value.vt == (VT_ARRAY | element)) return value.parray;
  if (value.vt == (VT_BYREF | VT_ARRAY | element)) return value.pparray != nullptr ? *value.pparray : nullptr;
  return nullptr;
}

// Appends the texts of an array of BSTR or VARIANT elements.
HRESULT AppendElements(SAFEARRAY* array, bool variants, std::vector<std::string>& list) {
  if (array == nullptr || SafeArrayGetDim(array) == 0) return E_FAIL;
  LONG lower = 0;
  LONG upper = -1;
  HRESULT hr = SafeArrayGetLBound(array, 1, &lower);
  if (SUCCEEDED(hr)) hr = SafeArrayGetUBound(array, 1, &upper);
  if (FAILED(hr)) return hr;
  // Elements of the first dimension only: the others stay at their lower bounds.
  std::vector<LONG> indices(SafeArrayGetDim(array), 0);
  for (UINT dim = 2; dim <= indices.size(); ++dim) SafeArrayGetLBound(array, dim, &indices[dim - 1]);
  for (std::int64_t i = lower; i <= upper; ++i) {
    indices[0] = static_cast<LONG>(i);
    void* element = nullptr;
    hr = SafeArrayPtrOfIndex(array, indices.data(), &element);
    if (FAILED(hr)) return hr;
    if (!variants) {
      list.push_back(tf::BstrToUtf8(*static_cast<BSTR*>(element)));
      continue;
    }
    const VARIANT& item = *static_cast<const VARIANT*>(element);
    if (item.vt == VT_BSTR) {
      list.push_back(tf::BstrToUtf8(item.bstrVal));
    } else if (item.vt == VT_EMPTY) {
      list.emplace_back();
    } else {
      return E_FAIL;
    }
  }
  return S_OK;
}

// Makes a vector of `count` elements and fills element i by store(array, &index, i),
// the index counted as a 16-bit signed number.
template <typename Store>
HRESULT FillVector(VARTYPE vt, std::size_t count, VARIANT* out, Store store) noexcept {
  if (out == nullptr) return E_POINTER;
  VariantInit(out);
  if (count == 0) return S_OK;
  tf::SafeArray array = tf::SafeArray::CreateVector(vt, 0, static_cast<ULONG>(count));
  if (!array) return E_OUTOFMEMORY;
  // The index runs as a 16-bit signed number while it is below the count:
  // past 32,767 it wraps to -32,768, where the store of that element fails.
  for (std::int16_t index = 0; index < 0 || static_cast<std::size_t>(index) < count; ++index) {
    if (index < 0) return DISP_E_BADINDEX;
    LONG at = index;
    const HRESULT hr = store(array.Get(), &at, static_cast<std::size_t>(index));
    if (FAILED(hr)) return hr;
  }
  out->vt = static_cast<VARTYPE>(VT_ARRAY | vt);
  out->parray = array.Detach();
  return S_OK;
}

}  // namespace

HRESULT VariantToStringArray(const VARIANT& value, std::vector<std::string>& list) noexcept {
  try {
    list.clear();
    switch (value.vt) {
      case VT_BSTR:
        list.push_back(tf::BstrToUtf8(value.bstrVal));
        return S_OK;
      case VT_ARRAY | VT_BSTR:
      case VT_BYREF | VT_ARRAY | VT_BSTR:
        return AppendElements(HeldArray(value, VT_BSTR), false, list);
      case VT_ARRAY | VT_VARIANT:
      case VT_BYREF | VT_ARRAY | VT_VARIANT:
        return AppendElements(HeldArray(value, VT_VARIANT), true, list);
      default:
        return E_FAIL;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT StringArrayToVariant(std::span<const std::string> list, VARIANT* out, bool as_variants) noexcept {
  return FillVector(as_variants ? VT_VARIANT : VT_BSTR, list.size(), out,
                    [&](SAFEARRAY* array, LONG* at, std::size_t i) noexcept {
                      BSTR text = tf::Utf8ToBstr(list[i]);
                      if (text == nullptr) return E_OUTOFMEMORY;
                      HRESULT hr;
                      if (as_variants) {
                        VARIANT item;
                        VariantInit(&item);
                        item.vt = VT_BSTR;
                        item.bstrVal = text;
                        // The array stores a copy; `item` frees the text.
                        hr = SafeArrayPutElement(array, at, &item);
                        VariantClear(&item);
                      } else {
                        hr = SafeArrayPutElement(array, at, text);
                        SysFreeString(text);
                      }
                      return hr;
                    });
}

HRESULT DWordArrayToVariant(std::span<const LONG> list, VARIANT* out) noexcept {
  return FillVector(VT_I4, list.size(), out, [&](SAFEARRAY* array, LONG* at, std::size_t i) noexcept {
    LONG value = list[i];
    return SafeArrayPutElement(array, at, &value);
  });
}

}  // namespace tfs
