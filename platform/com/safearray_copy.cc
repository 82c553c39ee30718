// SafeArrayCopy and SafeArrayRedim: operations that make new data blocks.
#include <cstdlib>
#include <cstring>

#include "safearray_internal.h"

using namespace tf::com_detail;

extern "C" {

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
  if (copy == nullptr) return E_INVALIDARG;
  *copy = nullptr;
  if (source == nullptr) return S_OK;
  std::uint64_t elements = 0, bytes = 0;
  if (source->cDims == 0 || !DataSize(*source, elements, bytes)) return E_INVALIDARG;
  SAFEARRAY* made = AllocateDescriptor(source->cDims);
  if (made == nullptr) return E_OUTOFMEMORY;
  // The copy lives on the heap whatever storage the source had.
  made->fFeatures = static_cast<USHORT>(source->fFeatures & ~kForeignStorage);
  made->cbElements = source->cbElements;
  made->vt = source->vt;
  std::memcpy(BoundsOf(*made), BoundsOf(*source), source->cDims * sizeof(SAFEARRAYBOUND));
  if (bytes > 0) {
    made->pvData = std::calloc(1, static_cast<std::size_t>(bytes));
    if (made->pvData == nullptr) {
      std::free(made);
      return E_OUTOFMEMORY;
    }
    const HRESULT hr = CopyElements(*source, source->pvData, made->pvData, static_cast<std::size_t>(elements));
    if (FAILED(hr)) {
      SafeArrayDestroy(made);
      return hr;
    }
  }
  *copy = made;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastDimension) {
  if (array == nullptr || lastDimension == nullptr || array->cDims == 0) return E_INVALIDARG;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  if ((array->fFeatures & (kForeignStorage | FADF_FIXEDSIZE)) != 0) return E_INVALIDARG;
  if (!BoundFits(*lastDimension)) return E_INVALIDARG;
  std::uint64_t oldElements = 0, oldBytes = 0;
  if (!DataSize(*array, oldElements, oldBytes)) return E_INVALIDARG;
  // The rightmost dimension varies slowest, so its elements are the tail of
  // the data: changing it keeps the head and cuts or extends the tail.
  const SAFEARRAYBOUND oldBound = BoundsOf(*array)[0];
  BoundsOf(*array)[0] = *lastDimension;
  std::uint64_t newElements = 0, newBytes = 0;
  const bool fits = DataSize(*array, newElements, newBytes);
  BoundsOf(*array)[0] = oldBound;
  if (!fits) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (newBytes > 0) {
    data = std::calloc(1, static_cast<std::size_t>(newBytes));
    if (data == nullptr) return E_OUTOFMEMORY;
    if (array->pvData != nullptr)
      std::memcpy(data, array->pvData, static_cast<std::size_t>(newBytes < oldBytes ? newBytes : oldBytes));
  }
  void* old = array->pvData;
  array->pvData = data;
  BoundsOf(*array)[0] = *lastDimension;
  // Dropped elements are destroyed after the array is consistent again: a
  // release may reach back into it.
  if (newElements < oldElements)
    DestroyElements(*array, old, static_cast<std::size_t>(newElements),
                    static_cast<std::size_t>(oldElements - newElements));
  std::free(old);
  return S_OK;
}

}  // extern "C"
