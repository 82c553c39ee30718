// SAFEARRAY element access: SafeArrayPtrOfIndex, SafeArrayGetElement and
// SafeArrayPutElement.
#include <cstring>

#include "platform/com/safearray_internal.h"
#include "platform/com/variant_internal.h"
#include "tfplatform/com/dispatch.h"

using namespace tf::com_detail;

namespace {

// The element at `indices` (leftmost dimension first); the leftmost index
// varies fastest.
HRESULT ElementAt(SAFEARRAY* array, const LONG* indices, void*& element) {
  // Example: dimensions given as {3,0} and {4,1} (leftmost first) and indices {2,3}. The first
  // index gives relative 2, so offset 2 and stride 3; the second gives relative 2, so offset
  // 2+2*3=8.
  if (array == nullptr || indices == nullptr) return E_INVALIDARG;
  std::uint64_t offset = 0;
  std::uint64_t stride = 1;
  for (USHORT i = 0; i < array->cDims; ++i) {
    const SAFEARRAYBOUND& bound = BoundsOf(*array)[array->cDims - 1 - i];
    const std::int64_t relative = std::int64_t{indices[i]} - bound.lLbound;
    // Each index is checked against its own dimension in 64 bits, so no subtraction wraps and no
    // offset is formed from a bad index.
    if (relative < 0 || relative >= std::int64_t{bound.cElements}) return DISP_E_BADINDEX;
    offset += static_cast<std::uint64_t>(relative) * stride;
    stride *= bound.cElements;
  }
  // Bounds can pass while there is no data block, as with a zero-element dimension elsewhere.
  if (array->pvData == nullptr) return E_UNEXPECTED;
  element = static_cast<unsigned char*>(array->pvData) + offset * array->cbElements;
  return S_OK;
}

// Holds the array's lock for the life of one element access.
class LockScope {
 public:
  // The lock may fail (null array, or count at its limit); Status reports it, and the destructor
  // unlocks only a lock that was taken.
  explicit LockScope(SAFEARRAY* array) : array_(array), hr_(SafeArrayLock(array)) {}
  ~LockScope() {
    if (SUCCEEDED(hr_)) SafeArrayUnlock(array_);
  }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;
  HRESULT Status() const { return hr_; }

 private:
  SAFEARRAY* array_;
  HRESULT hr_;
};

}  // namespace

extern "C" {

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element) {
  // The output is written only on success.
  if (element == nullptr) return E_INVALIDARG;
  void* found = nullptr;
  const HRESULT hr = ElementAt(array, indices, found);
  if (SUCCEEDED(hr)) *element = found;
  return hr;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (value == nullptr) return E_INVALIDARG;
  void* element = nullptr;
  HRESULT hr = ElementAt(array, indices, element);
  if (FAILED(hr)) return hr;
  // The lock is held through the copy, so SafeArrayDestroy and SafeArrayRedim refuse the array
  // meanwhile.
  LockScope lock(array);
  if (FAILED(lock.Status())) return lock.Status();
  switch (KindOf(*array)) {
    // Text, variants and interfaces come back as the caller's own copy or reference, which the
    // caller must free or release.
    case ElementKind::kPlain:
      std::memcpy(value, element, array->cbElements);
      return S_OK;
    case ElementKind::kBstr:
      return CopyBstr(*static_cast<BSTR*>(element), static_cast<BSTR*>(value));
    case ElementKind::kVariant:
      return CopyVariantInto(static_cast<VARIANT*>(value), *static_cast<VARIANT*>(element));
    case ElementKind::kUnknown: {
      IUnknown* p = *static_cast<IUnknown**>(element);
      if (p != nullptr) p->AddRef();
      *static_cast<IUnknown**>(value) = p;
      return S_OK;
    }
    case ElementKind::kDispatch: {
      IDispatch* p = *static_cast<IDispatch**>(element);
      if (p != nullptr) p->AddRef();
      *static_cast<IDispatch**>(value) = p;
      return S_OK;
    }
  }
  return E_UNEXPECTED;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  void* element = nullptr;
  HRESULT hr = ElementAt(array, indices, element);
  if (FAILED(hr)) return hr;
  const ElementKind kind = KindOf(*array);
  // A null value is passed on only for text and interface kinds.
  if (value == nullptr && (kind == ElementKind::kPlain || kind == ElementKind::kVariant)) return E_INVALIDARG;
  LockScope lock(array);
  if (FAILED(lock.Status())) return lock.Status();
  switch (kind) {
    case ElementKind::kPlain:
      std::memmove(element, value, array->cbElements);
      return S_OK;
    case ElementKind::kBstr: {
      BSTR copy = nullptr;
      // The new text is copied before the old is freed, so a failed copy leaves the element
      // unchanged.
      hr = CopyBstr(static_cast<BSTR>(value), &copy);
      if (FAILED(hr)) return hr;
      SysFreeString(*static_cast<BSTR*>(element));
      *static_cast<BSTR*>(element) = copy;
      return S_OK;
    }
    case ElementKind::kVariant:
      return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
    case ElementKind::kUnknown: {
      auto* fresh = static_cast<IUnknown*>(value);
      // AddRef comes before Release, so storing the pointer already held never drops its count to
      // zero in between.
      if (fresh != nullptr) fresh->AddRef();
      IUnknown* old = *static_cast<IUnknown**>(element);
      *static_cast<IUnknown**>(element) = fresh;
      if (old != nullptr) old->Release();
      return S_OK;
    }
    case ElementKind::kDispatch: {
      auto* fresh = static_cast<IDispatch*>(value);
      if (fresh != nullptr) fresh->AddRef();
      IDispatch* old = *static_cast<IDispatch**>(element);
      *static_cast<IDispatch**>(element) = fresh;
      if (old != nullptr) old->Release();
      return S_OK;
    }
  }
  return E_UNEXPECTED;
}

}  // extern "C"
