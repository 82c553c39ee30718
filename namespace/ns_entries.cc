/*
 * Implements the browse object. Create allocates it without throwing, SqlFillArray runs
 * FillBrowseEntries once over the stored position, filter and caller, and the INSEntries getters
 * then read the filled entries_ vector. count_ mirrors entries_.size() after a successful fill and
 * bounds get_Item's 1-based index. The object deletes itself when Release drops the reference
 * count to zero.
 */
#include "namespace/ns_entries.h"

#include <new>

#include "namespace/browse_fill.h"
#include "namespace/variant_enumerator.h"
#include "session/tag_file_session.h"

namespace tfs {

HRESULT CNSEntries2::Create(TagFileSession* session, std::string position, std::string filter, std::string caller,
                            tf::ComPtr<CNSEntries2>& out) noexcept {
  out = nullptr;
  auto* entries = new (std::nothrow) CNSEntries2(session, std::move(position), std::move(filter), std::move(caller));
  // On allocation failure `out` stays null, as it was set at the top.
  if (entries == nullptr) return E_OUTOFMEMORY;
  out = tf::ComPtr<CNSEntries2>(entries);
  return S_OK;
}

HRESULT CNSEntries2::SqlFillArray(LONG ordering) noexcept {
  count_ = 0;
  BrowseFillRequest request;
  // Without a session the request carries a null database and a null trace, and FillBrowseEntries
  // decides what that means.
  request.database = session_ != nullptr ? session_->Database() : nullptr;
  request.trace = session_ != nullptr ? session_->TraceFile() : nullptr;
  request.position = position_;
  request.filter = filter_;
  request.caller = caller_;
  request.ordering = ordering;
  const HRESULT status = FillBrowseEntries(request, entries_);
  // On failure count_ stays 0, so get_Item rejects every index, whatever entries_ holds.
  if (SUCCEEDED(status)) count_ = static_cast<LONG>(entries_.size());
  return status;
}

// --- IUnknown ---------------------------------------------------------------------

STDMETHODIMP CNSEntries2::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_INSEntries) {
    *ppvObject = static_cast<INSEntries*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CNSEntries2::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CNSEntries2::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    entries_.clear();
    count_ = 0;
    delete this;
  }
  return left;
}

// --- INSEntries -------------------------------------------------------------------

STDMETHODIMP CNSEntries2::get_Count(LONG* pVal) {
  if (pVal == nullptr) return E_POINTER;
  *pVal = count_;
  return S_OK;
}

STDMETHODIMP CNSEntries2::get_Item(LONG lIndex, VARIANT* pVal) {
  if (pVal == nullptr) return E_POINTER;
  if (lIndex < 1 || lIndex > count_) return E_INVALIDARG;
  VariantInit(pVal);
  // lIndex is 1-based, so index 1 reads entries_[0]. A failed copy is reported as E_OUTOFMEMORY.
  return FAILED(VariantCopy(pVal, entries_[static_cast<std::size_t>(lIndex - 1)].Get())) ? E_OUTOFMEMORY : S_OK;
}

STDMETHODIMP CNSEntries2::_NewEnum(IUnknown** ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  IEnumVARIANT* enumerator = nullptr;
  const HRESULT status = CVariantEnumerator::Create(entries_, &enumerator);
  *ppEnum = enumerator;
  return status;
}

STDMETHODIMP CNSEntries2::Add(VARIANT) { return E_NOTIMPL; }
STDMETHODIMP CNSEntries2::Remove(LONG) { return E_NOTIMPL; }
STDMETHODIMP CNSEntries2::Sort(LONG) { return E_NOTIMPL; }

}  // namespace tfs
