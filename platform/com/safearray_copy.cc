// SafeArrayCopy and SafeArrayRedim: operations that make new data blocks.
#include <cstdlib>
#include <cstring>

#include "platform/com/safearray_internal.h"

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

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* last_dimension) {
  if (array == nullptr || last_dimension == nullptr || array->cDims == 0) return E_INVALIDARG;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  if ((array->fFeatures & (kForeignStorage | FADF_FIXEDSIZE)) != 0) return E_INVALIDARG;
  if (!BoundFits(*last_dimension)) return E_INVALIDARG;
  std::uint64_t old_elements = 0, old_bytes = 0;
  if (!DataSize(*array, old_elements, old_bytes)) return E_INVALIDARG;
  // The rightmost dimension varies slowest, so its elements are the tail of
  // the data: changing it keeps the head and cuts or extends the tail.
  const SAFEARRAYBOUND old_bound = BoundsOf(*array)[0];
  BoundsOf(*array)[0] = *last_dimension;
  std::uint64_t new_elements = 0, new_bytes = 0;
  const bool fits = DataSize(*array, new_elements, new_bytes);
  BoundsOf(*array)[0] = old_bound;
  if (!fits) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (new_bytes > 0) {
    data = std::calloc(1, static_cast<std::size_t>(new_bytes));
    if (data == nullptr) return E_OUTOFMEMORY;
    if (array->pvData != nullptr)
      std::memcpy(data, array->pvData, static_cast<std::size_t>(new_bytes < old_bytes ? new_bytes : old_bytes));
  }
  void* old = array->pvData;
  array->pvData = data;
  BoundsOf(*array)[0] = *last_dimension;
  // Dropped elements are destroyed after the array is consistent again: a
  // release may reach back into it.
  if (new_elements < old_elements)
    DestroyElements(*array, old, static_cast<std::size_t>(new_elements),
                    static_cast<std::size_t>(old_elements - new_elements));
  std::free(old);
  return S_OK;
}

}  // extern "C"
