/*
 * A connection object keeps its name and finds its row in the Connection table by that name at
 * every call, through its collection's cursor. Each call takes its failure record at the start and
 * ends through FinishCall. Database work runs in an OperationScope that commits only on success.
 * When the row is found missing, the object detaches itself: it asks the collection to forget it
 * and drops the back link, and from then on every call answers E_FAIL.
 */
#include "engineering/connection_object.h"

#include <new>
#include <utility>

#include "engineering/call_failures.h"
#include "engineering/connections_collection.h"
#include "engineering/default_mark.h"
#include "engineering/resource_object.h"
#include "store/sql_text.h"
#include "tfplatform/com/text.h"

namespace tfs {

namespace {

// The failure record a connection reaches through its collection and
// resource; null once it is detached from either.
FailureRecord* ConnectionFailures(const CTFConnections* collection) noexcept {
  return collection != nullptr ? FailuresOf(collection->Resource()) : nullptr;
}

}  // namespace

tf::ComPtr<CTFConnection> CTFConnection::Create(CTFConnections* collection, const std::string& name) noexcept {
  try {
    // Both a failed allocation and a throw while copying the name answer null.
    return tf::ComPtr<CTFConnection>::Adopt(new CTFConnection(collection, name));
  } catch (...) {
    return {};
  }
}

CTFConnection::CTFConnection(CTFConnections* collection, std::string name) noexcept
    : name_(std::move(name)), collection_(collection) {}

CTFConnection::~CTFConnection() {
  // A collection still linked is told to forget this object, so it keeps no pointer to freed
  // memory.
  if (collection_ != nullptr) collection_->ForgetObject(this);
}

STDMETHODIMP CTFConnection::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFConnection) {
    *ppvObject = static_cast<ITFConnection*>(this);
  } else if (riid == IID_ISupportErrorInfo) {
    *ppvObject = static_cast<ISupportErrorInfo*>(this);
  } else {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CTFConnection::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFConnection::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// Only ITFConnection reports rich error information.
STDMETHODIMP CTFConnection::InterfaceSupportsErrorInfo(REFIID riid) {
  return riid == IID_ITFConnection ? S_OK : S_FALSE;
}

void CTFConnection::DetachFromCollection() noexcept {
  detached_ = true;
  collection_ = nullptr;
}

void CTFConnection::DetachSelf() noexcept {
  if (collection_ != nullptr) collection_->ForgetObject(this);
  // The collection is told first, because once DetachFromCollection has run there is no link left
  // to tell it through.
  DetachFromCollection();
}

CConnectionRecordSet* CTFConnection::Rows() const {
  if (IsDetached()) return nullptr;
  return collection_->Rows();
}

std::string CTFConnection::RowFilter(const std::string& name) { return "[Connection] = '" + QuoteSqlText(name) + "'"; }

STDMETHODIMP CTFConnection::get_Default(BSTR* pVal) {
  FailureRecord* const failures = ConnectionFailures(collection_);
  return FinishCall(failures, "ITFConnection::get_Default", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    // The resource is null once the collection has been detached from its resource.
    if (IsDetached() || collection_->Resource() == nullptr) return E_FAIL;
    try {
      tf::dao::OperationScope scope(collection_->Resource()->GetDatabase());
      CConnectionRecordSet& rows = *Rows();
      if (!rows.FindFirst(RowFilter(name_))) {
        DetachSelf();
        return E_FAIL;
      }
      // The value is copied out before the commit, and the BSTR is made only after it, so a
      // failing commit hands out nothing.
      const std::string value = rows.m_DefaultConnection;
      scope.Commit();
      *pVal = tf::Utf8ToBstr(value);
      return *pVal != nullptr ? S_OK : E_OUTOFMEMORY;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

STDMETHODIMP CTFConnection::put_Default(BSTR newVal) {
  return FinishCall(ConnectionFailures(collection_), "ITFConnection::put_Default", [&]() -> HRESULT {
    try {
      // A failure to convert the text is reported as E_OUTOFMEMORY; SetDefault catches its own
      // database errors.
      return SetDefault(tf::BstrToUtf8(newVal));
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  });
}

HRESULT CTFConnection::SetDefault(const std::string& value) noexcept {
  // Takes the failure record itself because it is noexcept and answers its own status.
  FailureRecord* const failures = ConnectionFailures(collection_);
  if (IsDetached() || collection_->Resource() == nullptr) return E_FAIL;
  try {
    tf::dao::OperationScope scope(collection_->Resource()->GetDatabase());
    CConnectionRecordSet& rows = *Rows();
    // The named row is found before any row is touched: a name that names
    // no row leaves every row as it was.
    if (!rows.FindFirst(RowFilter(name_)) || !rows.FindFirst(RowFilter(value))) {
      DetachSelf();
      return E_FAIL;
    }
    // A false answer is handled like a missing row: the object detaches itself.
    if (!MarkTheOnlyDefault(*collection_->Resource()->GetDatabase(), rows, &store::ConnectionRow::m_DefaultConnection,
                            RowFilter(value))) {
      DetachSelf();
      return E_FAIL;
    }
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtStatus(E_DATABASEERROR, failures);
  }
}

STDMETHODIMP CTFConnection::get_Connection(BSTR* pVal) {
  return FinishCall(ConnectionFailures(collection_), "ITFConnection::get_Connection", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = tf::Utf8ToBstr(name_);
    if (*pVal == nullptr) return E_OUTOFMEMORY;
    return IsDetached() ? E_FAIL : S_OK;
  });
}

STDMETHODIMP CTFConnection::Delete() {
  FailureRecord* const failures = ConnectionFailures(collection_);
  return FinishCall(failures, "ITFConnection::Delete", [&]() -> HRESULT {
    if (IsDetached() || collection_->Resource() == nullptr) return E_FAIL;
    try {
      tf::dao::OperationScope scope(collection_->Resource()->GetDatabase());
      CConnectionRecordSet& rows = *Rows();
      // Unlike the getters, a missing row here answers E_ENTRYNOTFOUND and does not detach the
      // object.
      if (!rows.FindFirst(RowFilter(name_))) return E_ENTRYNOTFOUND;
      rows.Delete();
      // The list's reference may be the last but the caller's: hold one
      // while the list lets go.
      tf::ComPtr<CTFConnection> self(this);
      // Unlisting follows the row's deletion, inside the same scope.
      collection_->Unlist(name_);
      scope.Commit();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

STDMETHODIMP CTFConnection::get_Resource(ITFResource2** pVal) {
  return FinishCall(ConnectionFailures(collection_), "ITFConnection::get_Resource", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    if (IsDetached() || collection_->Resource() == nullptr) return E_FAIL;
    *pVal = collection_->Resource();
    (*pVal)->AddRef();
    return S_OK;
  });
}

}  // namespace tfs
