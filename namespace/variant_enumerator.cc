/*
 * Create deep-copies the variants into a shared list, and Make wraps that list in an enumerator
 * holding one reference; Clone shares the list and copies only the position. Next and Skip move
 * the position forward but never past the end, and Reset sets it back to zero.
 */
#include "namespace/variant_enumerator.h"

#include <new>

namespace tfs {

HRESULT CVariantEnumerator::Create(const Items& items, IEnumVARIANT** out) noexcept {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  try {
    // Sized to hold empty variants, each of which then becomes the target of VariantCopy.
    auto copy = std::make_shared<Items>(items.size());
    // Variant's copy constructor gives an empty variant when VariantCopy
    // fails; copy by hand so that a failure is seen.
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (FAILED(VariantCopy((*copy)[i].Get(), items[i].Get()))) return E_OUTOFMEMORY;
    }
    return Make(std::move(copy), 0, out);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CVariantEnumerator::Make(std::shared_ptr<const Items> items, std::size_t position,
                                 IEnumVARIANT** out) noexcept {
  *out = new (std::nothrow) CVariantEnumerator(std::move(items), position);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CVariantEnumerator::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumVARIANT) {
    *ppvObject = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CVariantEnumerator::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CVariantEnumerator::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CVariantEnumerator::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  if (pCeltFetched != nullptr) *pCeltFetched = 0;
  if (rgVar == nullptr && celt > 0) return E_POINTER;
  // Next and Skip keep position_ at most the size, so this cannot underflow.
  const std::size_t available = items_->size() - position_;
  // With 5 items at position 3 and celt 4, two are copied, the position becomes 5 and S_FALSE is
  // returned.
  const ULONG count = available < celt ? static_cast<ULONG>(available) : celt;
  for (ULONG i = 0; i < count; ++i) {
    // Initialized first because VariantCopy clears its destination, which must then be a valid
    // variant.
    VariantInit(&rgVar[i]);
    if (FAILED(VariantCopy(&rgVar[i], (*items_)[position_ + i].Get()))) {
      // j <= i includes the slot whose copy failed; it was initialized, so clearing it is valid.
      for (ULONG j = 0; j <= i; ++j) VariantClear(&rgVar[j]);
      return E_OUTOFMEMORY;
    }
  }
  // Advanced only after every copy has succeeded, so a failed call leaves the position as it was.
  position_ += count;
  if (pCeltFetched != nullptr) *pCeltFetched = count;
  return count == celt ? S_OK : S_FALSE;
}

STDMETHODIMP CVariantEnumerator::Skip(ULONG celt) {
  const std::size_t available = items_->size() - position_;
  if (celt > available) {
    position_ = items_->size();
    return S_FALSE;
  }
  position_ += celt;
  return S_OK;
}

STDMETHODIMP CVariantEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP CVariantEnumerator::Clone(IEnumVARIANT** ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  return Make(items_, position_, ppEnum);
}

}  // namespace tfs
