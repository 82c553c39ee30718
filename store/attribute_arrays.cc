/*
 * Reads the caller's parallel identifier and value arrays into owned copies and turns known
 * attributes into typed, optional column values. HeldArray unwraps direct, by-reference and
 * variant-reference arrays. ReadIntegerVector reads identifier lists and bounds lists, and
 * ReadPairs matches the value array position by position. ReadAttributeArrays sends each pair
 * through TakeAttribute. It records a per-position error code and refuses the whole call when a
 * value cannot be stored. ErrorsToVariant returns those codes to the caller as an array with the
 * identifier array's bounds.
 */
#include "store/attribute_arrays.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "tfplatform/com/date.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfserver/constants.h"

namespace tfs::store {

namespace {

// The array a variant holds directly or by reference, with its element type;
// null when it holds none.
SAFEARRAY* HeldArray(const VARIANT& value, VARTYPE& element_type) {
  // A script engine passes a variable as a reference to its variant.
  if (V_VT(&value) == (VT_BYREF | VT_VARIANT)) {
    const VARIANT* variable = V_VARIANTREF(&value);
    // Only one level of variant reference is followed. A reference to another reference is
    // refused, so the recursion always ends after one step.
    if (variable == nullptr || V_VT(variable) == (VT_BYREF | VT_VARIANT)) return nullptr;
    return HeldArray(*variable, element_type);
  }
  const VARTYPE type = V_VT(&value);
  if ((type & VT_ARRAY) == 0) return nullptr;
  element_type = static_cast<VARTYPE>(type & VT_TYPEMASK);
  // A by-reference array whose pointer is null counts as holding no array.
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
  // The view is a shallow struct copy. Nothing is freed through it, so the caller's element stays
  // intact.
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
      // The conversion fails when the value does not fit in a LONG, for example a VT_UI4 above
      // 2147483647. Such an element is then rejected.
      if (FAILED(VariantChangeType(converted.Get(), &view, 0, VT_I4))) return false;
      id = V_I4(converted.Get());
      return true;
    }
    default:
      return false;
  }
}

// The integers a one-dimensional array of VT_I4, or of variants holding
// integers, holds (directly or by reference), from its lower bound up.
// E_INVALIDARG for anything else; E_OUTOFMEMORY.
HRESULT ReadIntegerVector(const VARIANT& value, LONG& lower_bound, std::vector<LONG>& out) noexcept {
  out.clear();
  VARTYPE element_type = VT_EMPTY;
  SAFEARRAY* array = HeldArray(value, element_type);
  LONG lower = 0;
  LONG upper = -1;
  // A missing array or an array of two or more dimensions is E_INVALIDARG before anything is
  // allocated.
  if (!VectorBounds(array, lower, upper)) return E_INVALIDARG;
  if (element_type != VT_I4 && element_type != VT_VARIANT) return E_INVALIDARG;
  try {
    lower_bound = lower;
    // The count is computed in long long, so wide bounds cannot overflow LONG. An empty array (for
    // example lower 0, upper -1) reserves 0.
    out.reserve(static_cast<std::size_t>(static_cast<long long>(upper) - lower + 1));
    for (LONG index = lower; index <= upper; ++index) {
      void* element = nullptr;
      LONG integer = 0;
      if (FAILED(SafeArrayPtrOfIndex(array, &index, &element)) || element == nullptr) {
        out.clear();
        return E_INVALIDARG;
      }
      if (element_type == VT_I4) {
        integer = *static_cast<const LONG*>(element);
      } else if (!IntegerOf(*static_cast<const VARIANT*>(element), integer)) {
        out.clear();
        return E_INVALIDARG;
      }
      out.push_back(integer);
      // Stops before ++index overflows when the upper bound is the largest LONG.
      if (index == std::numeric_limits<LONG>::max()) break;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    out.clear();
    return E_OUTOFMEMORY;
  }
}

// The pairs, and the lower bound both arrays share.
HRESULT ReadPairs(const VARIANT& ids, const VARIANT& values, LONG& lower_bound,
                  std::vector<AttributePair>& pairs) noexcept {
  pairs.clear();
  AttributeIds read_ids;
  const HRESULT status = ReadIntegerVector(ids, read_ids.lower_bound, read_ids.ids);
  if (FAILED(status)) return status;
  lower_bound = read_ids.lower_bound;
  VARTYPE element_type = VT_EMPTY;
  SAFEARRAY* array = HeldArray(values, element_type);
  LONG lower = 0;
  LONG upper = -1;
  if (!VectorBounds(array, lower, upper) || element_type != VT_VARIANT) return E_INVALIDARG;
  // Both arrays must cover the same indexes. For example, identifier bounds 1..3 against value
  // bounds 0..2 give E_INVALIDARG even though both hold three elements.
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
      // VariantCopyInd follows a by-reference value, so the pair owns its copy and never points
      // into the caller's array. Any copy failure other than out of memory is reported as
      // E_INVALIDARG.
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

}  // namespace

HRESULT ReadAttributeIds(const VARIANT& ids, AttributeIds& out) noexcept {
  out = AttributeIds{};
  const HRESULT status = ReadIntegerVector(ids, out.lower_bound, out.ids);
  // Resets out, because lower_bound may already have been set before the failure was found.
  if (FAILED(status)) out = AttributeIds{};
  return status;
}

HRESULT ReadAttributePairs(const VARIANT& ids, const VARIANT& values, std::vector<AttributePair>& pairs) noexcept {
  LONG lower_bound = 0;
  return ReadPairs(ids, values, lower_bound, pairs);
}

namespace {

// How a position of the arrays came out.
enum class Taken { kTaken, kWrongType, kRefused };

bool IsCalendarDate(DATE date) {
  SYSTEMTIME calendar{};
  // The finiteness test runs first so NaN and infinity never reach the conversion. The conversion
  // rejects dates outside the range it can represent.
  return std::isfinite(date) && VariantTimeToSystemTime(date, &calendar) != FALSE;
}

Taken TakeInteger(const VARIANT& value, std::optional<LONG>& slot) {
  if (V_VT(&value) != VT_I4) return Taken::kWrongType;
  slot = V_I4(&value);
  return Taken::kTaken;
}

// An EU value that is not finite is no limit any reader can use.
Taken TakeLimit(const VARIANT& value, std::optional<double>& slot) {
  if (V_VT(&value) != VT_R8) return Taken::kWrongType;
  // NaN and infinity are refused for the whole call, not just marked as the wrong type.
  if (!std::isfinite(V_R8(&value))) return Taken::kRefused;
  slot = V_R8(&value);
  return Taken::kTaken;
}

// Raises std::bad_alloc.
Taken TakeText(const VARIANT& value, std::optional<std::string>& slot) {
  if (V_VT(&value) != VT_BSTR) return Taken::kWrongType;
  slot = tf::BstrToUtf8(V_BSTR(&value));
  return Taken::kTaken;
}

// Raises std::bad_alloc.
Taken TakeBounds(const VARIANT& value, std::optional<std::vector<LONG>>& slot) {
  LONG lower = 0;
  std::vector<LONG> bounds;
  const HRESULT status = ReadIntegerVector(value, lower, bounds);
  // Out of memory becomes an exception, so the catch in ReadAttributeArrays answers E_OUTOFMEMORY.
  // Every other failure marks the position as the wrong type.
  if (status == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(status)) return Taken::kWrongType;
  if (bounds.size() > kMaxBoundsDimensions) return Taken::kRefused;
  slot = std::move(bounds);
  return Taken::kTaken;
}

// Takes the value of one position into `values`. Raises std::bad_alloc.
Taken TakeAttribute(LONG id, const VARIANT& value, RememberedAttributes& values) {
  switch (id) {
    case ATTRIBUTE_DATATYPE:
      return TakeInteger(value, values.data_type);
    case ATTRIBUTE_TIMESTAMP:
      if (V_VT(&value) != VT_DATE) return Taken::kWrongType;
      if (!IsCalendarDate(V_DATE(&value))) return Taken::kRefused;
      values.time_stamp = V_DATE(&value);
      return Taken::kTaken;
    case ATTRIBUTE_ACCESS:
      return TakeInteger(value, values.access);
    case ATTRIBUTE_EUHI:
      return TakeLimit(value, values.eu_high);
    case ATTRIBUTE_EULO:
      return TakeLimit(value, values.eu_low);
    case ATTRIBUTE_ADDRESS:
      return TakeText(value, values.address);
    case ATTRIBUTE_CONNECTION:
      return TakeText(value, values.connection);
    case ATTRIBUTE_VISIBLE:
      return TakeInteger(value, values.visible);
    case ATTRIBUTE_BLOCKTYPE:
      return TakeText(value, values.block_type);
    case ATTRIBUTE_LOWBOUNDS:
      return TakeBounds(value, values.low_bounds);
    case ATTRIBUTE_HIGHBOUNDS:
      return TakeBounds(value, values.high_bounds);
    case ATTRIBUTE_SIZE:
      return TakeInteger(value, values.size);
    case ATTRIBUTE_OFFSET:
      return TakeInteger(value, values.offset);
    // Because this is kTaken, these positions are reported as ATTRIBUTE_DONE while nothing is
    // stored.
    default:
      // Source, and every identifier that names no column.
      return Taken::kTaken;
  }
}

}  // namespace

HRESULT ReadAttributeArrays(const VARIANT& ids, const VARIANT& values, AttributeArrays& out) noexcept {
  out = AttributeArrays{};
  try {
    std::vector<AttributePair> pairs;
    AttributeArrays read;
    const HRESULT status = ReadPairs(ids, values, read.lower_bound, pairs);
    // Reports E_INVALIDARG when the two arrays do not pair up or are not arrays of the kinds read
    // above.
    if (FAILED(status)) return status;
    read.errors.reserve(pairs.size());
    for (const AttributePair& pair : pairs) {
      const Taken taken = TakeAttribute(pair.id, *pair.value, read.values);
      // One refused value aborts the call. out keeps the empty value set on entry, because read is
      // moved into it only on success.
      if (taken == Taken::kRefused) return E_INVALIDARG;
      read.errors.push_back(taken == Taken::kWrongType ? ATTRIBUTE_WRONG_TYPE : ATTRIBUTE_DONE);
    }
    // The bounds lists are compared only after every position is taken, so the last value given
    // for each list decides. For example, three low bounds and two high bounds give E_INVALIDARG.
    if (read.values.HasBothBounds() && read.values.high_bounds->size() < read.values.low_bounds->size()) {
      return E_INVALIDARG;
    }
    out = std::move(read);
    return S_OK;
  } catch (const std::bad_alloc&) {
    out = AttributeArrays{};
    return E_OUTOFMEMORY;
  }
}

HRESULT ErrorsToVariant(const AttributeArrays& arrays, VARIANT& out) noexcept {
  VariantClear(&out);
  tf::SafeArray errors = tf::SafeArray::CreateVector(VT_I4, arrays.lower_bound, static_cast<ULONG>(arrays.Count()));
  if (!errors) return E_OUTOFMEMORY;
  // A vector of zero elements is still created with the identifier array's lower bound, and its
  // data is not accessed.
  if (arrays.Count() > 0) {
    tf::SafeArrayData<LONG> data(errors.Get());
    if (FAILED(data.Status())) return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < arrays.Count(); ++i) data[i] = arrays.errors[i];
  }
  // Detach hands ownership of the array to out. The type is set only after that, so out is never
  // left claiming an array it does not hold.
  V_ARRAY(&out) = errors.Detach();
  V_VT(&out) = VT_ARRAY | VT_I4;
  return S_OK;
}

}  // namespace tfs::store
