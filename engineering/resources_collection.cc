/*
 * Implements the resources collection: COM reference counting, interface lookup, and the calls
 * Count, Item, _NewEnum and GenerateMoniker. Each interface call runs its work inside FinishCall
 * with the session's failure record. Database work goes through Rows(), which opens one
 * CResourceRecordSet cursor on the session's current database when first needed and opens a new
 * one when that database changes. RowCollection makes and keeps one object per row through
 * MakeObject. DetachAll drops the cursor and the handed-out objects; after ServerGone the null
 * session makes Count, Item and _NewEnum return E_NOTAGFILEOPEN.
 */
#include "engineering/resources_collection.h"

#include <new>

#include "engineering/call_failures.h"
#include "engineering/item_argument.h"
#include "engineering/moniker_text.h"
#include "session/tag_file_session.h"
#include "store/sql_text.h"
#include "tfplatform/com/text.h"

namespace tfs {

// With nothrow the result is null when allocation fails; otherwise the caller owns the reference
// that references_ starts with.
CTFResources* CTFResources::Create(TagFileSession* session, ITFEngineer2* engineer) noexcept {
  return new (std::nothrow) CTFResources(session, engineer);
}

// The member pointer tells RowCollection which row field is the key: the Resource ID.
CTFResources::CTFResources(TagFileSession* session, ITFEngineer2* engineer) noexcept
    : RowCollection(&store::ResourceRow::m_ResourceID), session_(session), engineer_(engineer) {}

CTFResources::~CTFResources() { DetachAll(); }

STDMETHODIMP CTFResources::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  // All three identifiers answer with the same ITFResources2 pointer.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFResources2) {
    *ppvObject = static_cast<ITFResources2*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTFResources::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFResources::Release() {
  // The count is copied before a possible delete, because the member is gone afterwards.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

void CTFResources::DetachAll() noexcept {
  objects_.DetachAll();
  rows_.reset();
}

void CTFResources::ServerGone() noexcept {
  DetachAll();
  // These are cleared after DetachAll, so Rows() returns null from now on and no call reaches the
  // database.
  session_ = nullptr;
  engineer_ = nullptr;
}

CResourceRecordSet* CTFResources::Rows() {
  tf::dao::Database* database = session_ != nullptr ? session_->Database() : nullptr;
  if (database == nullptr) return nullptr;
  // A cursor opened on an earlier database, for example before the tag file was reopened, is
  // discarded.
  if (rows_ && rows_->GetDatabase() != database) rows_.reset();
  if (!rows_) {
    auto opened = std::make_unique<CResourceRecordSet>(database);
    // If Open throws, the new cursor is destroyed and rows_ stays empty, so the next call tries
    // again.
    opened->Open();
    rows_ = std::move(opened);
  }
  return rows_.get();
}

tf::ComPtr<CTFResource> CTFResources::MakeObject(const std::string& key) {
  return CTFResource::Create(this, key, session_ != nullptr ? session_->Database() : nullptr);
}

STDMETHODIMP CTFResources::get_Count(LONG* pVal) {
  FailureRecord* const failures = FailuresOf(session_);
  return FinishCall(failures, "ITFResources2::get_Count", [&]() { return CountRows(pVal, E_NOTAGFILEOPEN, failures); });
}

STDMETHODIMP CTFResources::get_Item(VARIANT varIndexOrName, ITFResource2** pVal) {
  FailureRecord* const failures = FailuresOf(session_);
  return FinishCall(failures, "ITFResources2::get_Item", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    ItemArgument argument;
    const HRESULT read = ReadItemArgument(varIndexOrName, argument);
    if (FAILED(read)) return read;
    tf::dao::Database* database = session_ != nullptr ? session_->Database() : nullptr;
    if (database == nullptr) return E_NOTAGFILEOPEN;
    // Indexes start at 1, so index 1 maps to position 0; 0 or a negative index is rejected before
    // any database work.
    if (argument.by_index && argument.index < 1) return E_INVALIDARG;
    try {
      tf::dao::OperationScope scope(database);
      // Rows() is not null here because the database was checked above; an exception from Open is
      // caught below.
      CResourceRecordSet& rows = *Rows();
      tf::ComPtr<CTFResource> found;
      HRESULT hr = S_OK;
      if (argument.by_index) {
        hr = ObjectAtPosition(rows, argument.index - 1, found);
      } else {
        hr = ObjectMatching(rows, "[Resource ID] = '" + QuoteSqlText(MakeSafeName(argument.name)) + "'", found);
        // When no row matches (S_FALSE), the call fails with E_INVALIDARG and the missing name is
        // noted as the cause.
        if (hr == S_FALSE) {
          if (failures != nullptr) failures->NoteCause("no resource is named '" + argument.name + "'");
          hr = E_INVALIDARG;
        }
      }
      if (FAILED(hr)) return hr;
      // The scope is committed only after a successful lookup.
      scope.Commit();
      *pVal = found.Detach();
      return S_OK;
    } catch (...) {
      // Any exception, including one from opening the cursor, becomes E_DATABASEERROR through
      // CaughtStatus.
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

STDMETHODIMP CTFResources::_NewEnum(IUnknown** ppEnum) {
  FailureRecord* const failures = FailuresOf(session_);
  return FinishCall(failures, "ITFResources2::_NewEnum",
                    [&]() { return EnumerateRows(ppEnum, E_NOTAGFILEOPEN, failures); });
}

STDMETHODIMP CTFResources::GenerateMoniker(BSTR bstrDCOMAddress, BSTR bstrInstanceName, BSTR* pbstrMoniker) {
  // No database is involved, so this works even when no tag file is open.
  return FinishCall(FailuresOf(session_), "ITFResources2::GenerateMoniker", [&]() -> HRESULT {
    if (pbstrMoniker == nullptr) return E_POINTER;
    *pbstrMoniker = nullptr;
    try {
      *pbstrMoniker = tf::Utf8ToBstr(MonikerText(tf::BstrToUtf8(bstrDCOMAddress), tf::BstrToUtf8(bstrInstanceName)));
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    // A null result from the conversion is reported as out of memory.
    return *pbstrMoniker != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

}  // namespace tfs
