// SAFEARRAY creation, destruction, bounds, locks and element types.
#include <cstdlib>
#include <cstring>

#include "platform/com/safearray_internal.h"
#include "platform/com/variant_internal.h"
#include "tfplatform/com/dispatch.h"

namespace tf::com_detail {

// The flags are tested in this order and the first match wins; kPlain elements are copied as raw
// bytes and need nothing freed.
ElementKind KindOf(const SAFEARRAY& array) {
  if ((array.fFeatures & FADF_BSTR) != 0) return ElementKind::kBstr;
  if ((array.fFeatures & FADF_VARIANT) != 0) return ElementKind::kVariant;
  if ((array.fFeatures & FADF_DISPATCH) != 0) return ElementKind::kDispatch;
  if ((array.fFeatures & FADF_UNKNOWN) != 0) return ElementKind::kUnknown;
  return ElementKind::kPlain;
}

// A result of 0 makes SafeArrayCreate refuse the type.
std::size_t ElementSize(VARTYPE vt) { return vt == VT_VARIANT ? sizeof(VARIANT) : ValueSize(vt); }

bool BoundFits(const SAFEARRAYBOUND& bound) {
  // Summed in 64 bits so nothing wraps: lLbound INT32_MAX with 2 elements gives INT32_MAX+1 and is
  // refused, as is lLbound INT32_MIN with 0 elements (INT32_MIN-1).
  const std::int64_t upper = std::int64_t{bound.lLbound} + bound.cElements - 1;
  return upper >= INT32_MIN && upper <= INT32_MAX;
}

bool DataSize(const SAFEARRAY& array, std::uint64_t& elements, std::uint64_t& bytes) {
  elements = 1;
  for (USHORT d = 0; d < array.cDims; ++d) {
    const ULONG n = BoundsOf(array)[d].cElements;
    // Checked before multiplying, so the product never passes kMaxArrayBytes: two dimensions of
    // 65536 give 2^32 and fail at the second. A zero dimension makes the count 0.
    if (n != 0 && elements > kMaxArrayBytes / n) return false;
    elements *= n;
  }
  if (array.cbElements != 0 && elements > kMaxArrayBytes / array.cbElements) return false;
  bytes = elements * array.cbElements;
  return true;
}

SAFEARRAY* AllocateDescriptor(UINT dims) {
  // The header up to the bounds plus one bound per dimension, but never less than the whole
  // struct.
  std::size_t size = offsetof(SAFEARRAY, rgsabound) + std::size_t{dims} * sizeof(SAFEARRAYBOUND);
  if (size < sizeof(SAFEARRAY)) size = sizeof(SAFEARRAY);
  // calloc leaves cLocks, pvData and the features at zero.
  auto* array = static_cast<SAFEARRAY*>(std::calloc(1, size));
  if (array != nullptr) array->cDims = static_cast<USHORT>(dims);
  return array;
}

void DestroyElements(const SAFEARRAY& array, void* data, std::size_t first, std::size_t count) {
  if (data == nullptr || count == 0) return;
  auto* bytes = static_cast<unsigned char*>(data) + first * array.cbElements;
  const ElementKind kind = KindOf(array);
  for (std::size_t i = 0; i < count; ++i) {
    void* element = bytes + i * array.cbElements;
    switch (kind) {
      case ElementKind::kBstr:
        SysFreeString(*static_cast<BSTR*>(element));
        break;
      case ElementKind::kVariant:
        // An element that cannot be cleared (it holds a locked array) is
        // left to its lock holder.
        VariantClear(static_cast<VARIANT*>(element));
        break;
      case ElementKind::kUnknown:
        if (auto* p = *static_cast<IUnknown**>(element)) p->Release();
        break;
      case ElementKind::kDispatch:
        if (auto* p = *static_cast<IDispatch**>(element)) p->Release();
        break;
      case ElementKind::kPlain:
        break;
    }
  }
  // Variants are not zeroed, so an element VariantClear could not clear stays intact for its lock
  // holder; other kinds are zeroed so no freed pointer stays behind.
  if (kind != ElementKind::kVariant) std::memset(bytes, 0, count * array.cbElements);
}

HRESULT CopyElements(const SAFEARRAY& array, const void* from, void* to, std::size_t count) {
  if (count == 0) return S_OK;
  const ElementKind kind = KindOf(array);
  if (kind == ElementKind::kPlain) {
    std::memcpy(to, from, count * array.cbElements);
    return S_OK;
  }
  const auto* source = static_cast<const unsigned char*>(from);
  auto* target = static_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < count; ++i) {
    const void* in = source + i * array.cbElements;
    void* out = target + i * array.cbElements;
    HRESULT hr = S_OK;
    switch (kind) {
      case ElementKind::kBstr:
        hr = CopyBstr(*static_cast<const BSTR*>(in), static_cast<BSTR*>(out));
        break;
      case ElementKind::kVariant:
        hr = CopyVariantInto(static_cast<VARIANT*>(out), *static_cast<const VARIANT*>(in));
        break;
      case ElementKind::kUnknown:
        // The copy shares the same object, so it takes its own reference before the pointer is
        // stored.
        if (auto* p = *static_cast<IUnknown* const*>(in)) p->AddRef();
        *static_cast<IUnknown**>(out) = *static_cast<IUnknown* const*>(in);
        break;
      case ElementKind::kDispatch:
        if (auto* p = *static_cast<IDispatch* const*>(in)) p->AddRef();
        *static_cast<IDispatch**>(out) = *static_cast<IDispatch* const*>(in);
        break;
      case ElementKind::kPlain:
        break;
    }
    // Stops at the first failing element; earlier elements are already copied into `to`.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace tf::com_detail

using namespace tf::com_detail;

namespace {

// Each array records its VARTYPE; the four owning types also get the flag that KindOf reads, so
// element handling follows vt.
USHORT FeaturesFor(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_VARIANT:
      return FADF_HAVEVARTYPE | FADF_VARIANT;
    case VT_UNKNOWN:
      return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_HAVEVARTYPE | FADF_DISPATCH;
    default:
      return FADF_HAVEVARTYPE;
  }
}

}  // namespace

extern "C" {

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
  const std::size_t element_size = ElementSize(vt);
  // Refused: a type with no element size, no dimensions, more dimensions than the 16-bit cDims
  // holds, or no bounds.
  if (element_size == 0 || dims == 0 || dims > UINT16_MAX || bounds == nullptr) return nullptr;
  for (UINT d = 0; d < dims; ++d)
    if (!BoundFits(bounds[d])) return nullptr;
  SAFEARRAY* array = AllocateDescriptor(dims);
  if (array == nullptr) return nullptr;
  array->fFeatures = FeaturesFor(vt);
  array->cbElements = static_cast<ULONG>(element_size);
  array->vt = vt;
  // Stored from the rightmost dimension to the leftmost.
  for (UINT d = 0; d < dims; ++d) BoundsOf(*array)[dims - 1 - d] = bounds[d];
  std::uint64_t elements = 0, bytes = 0;
  if (!DataSize(*array, elements, bytes)) {
    std::free(array);
    return nullptr;
  }
  // An array with no elements keeps pvData null.
  if (bytes > 0) {
    array->pvData = std::calloc(1, static_cast<std::size_t>(bytes));
    if (array->pvData == nullptr) {
      std::free(array);
      return nullptr;
    }
  }
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower_bound, ULONG elements) {
  // SAFEARRAYBOUND holds the count first, then the lower bound.
  SAFEARRAYBOUND bound{elements, lower_bound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  // A locked array is left wholly untouched.
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  std::uint64_t elements = 0, bytes = 0;
  if (!DataSize(*array, elements, bytes)) return E_INVALIDARG;
  // DataSize gives the full element count, so every element's text, variant or interface is
  // released.
  DestroyElements(*array, array->pvData, 0, static_cast<std::size_t>(elements));
  // With foreign storage the elements are destroyed but neither block is freed; pvData is cleared
  // instead.
  if ((array->fFeatures & kForeignStorage) == 0) {
    std::free(array->pvData);
    std::free(array);
  } else {
    array->pvData = nullptr;
  }
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array == nullptr ? 0 : array->cbElements; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lower_bound) {
  if (array == nullptr || lower_bound == nullptr) return E_INVALIDARG;
  if (dim == 0 || dim > array->cDims) return DISP_E_BADINDEX;
  *lower_bound = BoundsOf(*array)[array->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upper_bound) {
  if (array == nullptr || upper_bound == nullptr) return E_INVALIDARG;
  if (dim == 0 || dim > array->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = BoundsOf(*array)[array->cDims - dim];
  *upper_bound = static_cast<LONG>(std::int64_t{bound.lLbound} + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  // A count at its limit is refused rather than wrapped to 0.
  if (array->cLocks == UINT32_MAX) return E_UNEXPECTED;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  // An unlock without a matching lock is refused.
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (array == nullptr || data == nullptr) return E_INVALIDARG;
  // Access holds a lock, so Destroy and Redim refuse the array until SafeArrayUnaccessData.
  const HRESULT hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (array == nullptr || vt == nullptr) return E_INVALIDARG;
  // A recorded vt wins; otherwise it is inferred from the flags, and a plain array without one
  // gives E_INVALIDARG.
  if ((array->fFeatures & FADF_HAVEVARTYPE) != 0) {
    *vt = array->vt;
    return S_OK;
  }
  switch (KindOf(*array)) {
    case ElementKind::kBstr:
      *vt = VT_BSTR;
      return S_OK;
    case ElementKind::kVariant:
      *vt = VT_VARIANT;
      return S_OK;
    case ElementKind::kUnknown:
      *vt = VT_UNKNOWN;
      return S_OK;
    case ElementKind::kDispatch:
      *vt = VT_DISPATCH;
      return S_OK;
    case ElementKind::kPlain:
      break;
  }
  return E_INVALIDARG;
}

}  // extern "C"
