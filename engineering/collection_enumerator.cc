/*
 * An IEnumVARIANT over an EnumSource that reads the source's row count afresh at each Next and
 * Skip, so rows deleted between calls move the end. Its only moving state is position_, counted
 * from 0. It holds its collection through owner_, which is what keeps source_ valid. Clone makes a
 * second enumerator on the same source at the same position.
 */
#include "engineering/collection_enumerator.h"

#include <algorithm>
#include <new>

#include "tfplatform/com/variant.h"

namespace tfs {

CollectionEnumerator* CollectionEnumerator::Create(EnumSource* source, unsigned long position) noexcept {
  return new (std::nothrow) CollectionEnumerator(source, position);
}

CollectionEnumerator::CollectionEnumerator(EnumSource* source, unsigned long position) noexcept
    : source_(source), owner_(source->EnumOwner()), position_(position) {}

STDMETHODIMP CollectionEnumerator::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumVARIANT) {
    *ppvObject = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CollectionEnumerator::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CollectionEnumerator::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CollectionEnumerator::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  if (rgVar == nullptr) return E_POINTER;
  if (pCeltFetched == nullptr && celt != 1) return E_POINTER;
  // Read afresh at every call: rows deleted since the last call shorten
  // what is left, and nothing is read past the last row there is now.
  const long count = source_->EnumCount();
  // The checks guard against unsigned wraparound. Example: count 5 with position 3 leaves 2, and
  // count 2 with position 3 after deletions leaves 0.
  const unsigned long left =
      count > 0 && static_cast<unsigned long>(count) > position_ ? static_cast<unsigned long>(count) - position_ : 0;
  const unsigned long wanted = std::min<unsigned long>(celt, left);
  ULONG fetched = 0;
  while (fetched < wanted) {
    IDispatch* item = nullptr;
    // Fetching stops at the first item that fails or comes back null. The variants already filled
    // stay in rgVar and are counted, so the call answers S_FALSE.
    if (FAILED(source_->EnumItem(static_cast<long>(position_ + fetched), &item)) || item == nullptr) break;
    VariantInit(&rgVar[fetched]);
    V_VT(&rgVar[fetched]) = VT_DISPATCH;
    V_DISPATCH(&rgVar[fetched]) = item;
    ++fetched;
  }
  position_ += fetched;
  if (pCeltFetched != nullptr) *pCeltFetched = fetched;
  // When celt is 0, nothing is fetched and the call answers S_OK.
  return fetched < celt ? S_FALSE : S_OK;
}

STDMETHODIMP CollectionEnumerator::Skip(ULONG celt) {
  const long count = source_->EnumCount();
  const unsigned long end = count > 0 ? static_cast<unsigned long>(count) : 0;
  const unsigned long left = end > position_ ? end - position_ : 0;
  if (celt > left) {
    // std::max keeps the position when it already lies past an end that has shrunk, so Skip never
    // moves backwards. Example: end 4 with position 6 stays at 6.
    position_ = std::max(position_, end);
    return S_FALSE;
  }
  position_ += celt;
  return S_OK;
}

STDMETHODIMP CollectionEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP CollectionEnumerator::Clone(IEnumVARIANT** ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  *ppEnum = Create(source_, position_);
  return *ppEnum != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tfs
