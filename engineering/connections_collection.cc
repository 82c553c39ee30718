/*
 * Implements the connections collection over the resource's Connection cursor. Each call runs
 * through FinishCall with the resource's failure record, checks its out pointer, answers E_FAIL
 * once the resource link is null, and does its row work inside an operation scope on the
 * resource's database that is committed only on success. Connection objects come from the
 * row-collection helpers (ObjectFor, ObjectAtPosition, ObjectMatching), which build them through
 * MakeObject. Both DetachFromResource and the destructor detach every object made, so no object
 * reaches back into a collection without a resource or one that is gone.
 */
#include "engineering/connections_collection.h"

#include <new>

#include "engineering/call_failures.h"
#include "engineering/item_argument.h"
#include "engineering/lookup_name.h"
#include "engineering/resource_object.h"
#include "store/sql_text.h"
#include "tfplatform/com/text.h"

namespace tfs {

tf::ComPtr<CTFConnections> CTFConnections::Create(CTFResource* resource) noexcept {
  // Adopt takes over the constructor's single reference; a failed nothrow new gives the null
  // result the header promises.
  return tf::ComPtr<CTFConnections>::Adopt(new (std::nothrow) CTFConnections(resource));
}

CTFConnections::CTFConnections(CTFResource* resource) noexcept
    : RowCollection(&store::ConnectionRow::m_Connection), resource_(resource) {}

// Connection objects hold this collection without a reference, so detaching them here keeps
// survivors from calling into freed memory.
CTFConnections::~CTFConnections() { objects_.DetachAll(); }

STDMETHODIMP CTFConnections::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITFConnections) {
    *ppvObject = static_cast<ITFConnections*>(this);
  } else if (riid == IID_ISupportErrorInfo) {
    *ppvObject = static_cast<ISupportErrorInfo*>(this);
  } else {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  // The interface handed out carries its own reference, which the caller releases.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CTFConnections::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) CTFConnections::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CTFConnections::InterfaceSupportsErrorInfo(REFIID riid) {
  return riid == IID_ITFConnections ? S_OK : S_FALSE;
}

// Callers test resource_ first and then dereference this result without a null check.
CConnectionRecordSet* CTFConnections::Rows() { return resource_ != nullptr ? &resource_->ConnectionRows() : nullptr; }

tf::ComPtr<CTFConnection> CTFConnections::MakeObject(const std::string& key) {
  return CTFConnection::Create(this, key);
}

void CTFConnections::DetachFromResource() noexcept {
  resource_ = nullptr;
  // The objects are detached too, so they answer E_FAIL instead of asking for rows that no longer
  // exist.
  objects_.DetachAll();
}

tf::ComPtr<CTFConnection> CTFConnections::AddConnection(const std::string& name) {
  // Unchecked dereference: the caller must already have confirmed the resource is attached, as Add
  // does.
  CConnectionRecordSet& rows = *Rows();
  try {
    rows.AddNew();
    rows.m_Connection = name;
    rows.m_DefaultConnection = "False";
    rows.Update();
  } catch (...) {
    // The pending AddNew is abandoned before rethrowing so the cursor does not stay in edit mode.
    AbandonEdit(rows);
    throw;
  }
  tf::ComPtr<CTFConnection> made = ObjectFor(name);
  // A null object here can only mean it could not be made, so it is raised for the caller's catch
  // to report.
  if (!made) throw std::bad_alloc();
  return made;
}

STDMETHODIMP CTFConnections::Add(BSTR bstrConnection, ITFConnection** ppConnection) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFConnections::Add", [&]() -> HRESULT {
    if (ppConnection == nullptr) return E_POINTER;
    *ppConnection = nullptr;
    if (resource_ == nullptr) return E_FAIL;
    try {
      const std::string name = tf::BstrToUtf8(bstrConnection);
      tf::dao::OperationScope scope(resource_->GetDatabase());
      tf::ComPtr<CTFConnection> made = AddConnection(name);
      // Reached only after both the row and its object exist; any exception leaves the scope
      // uncommitted.
      scope.Commit();
      *ppConnection = made.Detach();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

STDMETHODIMP CTFConnections::get_Count(LONG* pVal) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFConnections::get_Count", [&]() { return CountRows(pVal, E_FAIL, failures); });
}

STDMETHODIMP CTFConnections::get_Item(VARIANT varIndexOrName, ITFConnection** pVal) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFConnections::get_Item", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    ItemArgument argument;
    // The argument is read before the detached check, so a malformed index or name gets
    // ReadItemArgument's status even when detached.
    const HRESULT read = ReadItemArgument(varIndexOrName, argument);
    if (FAILED(read)) return read;
    if (resource_ == nullptr) return E_FAIL;
    // Clients count from 1: index 1 becomes position 0, and 0 or a negative index is refused.
    if (argument.by_index && argument.index < 1) return E_INVALIDARG;
    try {
      tf::dao::OperationScope scope(resource_->GetDatabase());
      CConnectionRecordSet& rows = *Rows();
      tf::ComPtr<CTFConnection> found;
      HRESULT hr = S_OK;
      if (argument.by_index) {
        hr = ObjectAtPosition(rows, argument.index - 1, found);
      } else {
        // S_FALSE means no row matched; it becomes E_ENTRYNOTFOUND with a cause naming the missing
        // connection.
        hr = ObjectMatching(rows, "[Connection] = '" + QuoteSqlText(LookupName(argument.name)) + "'", found);
        if (hr == S_FALSE) {
          if (failures != nullptr) failures->NoteCause("no connection is named '" + argument.name + "'");
          hr = E_ENTRYNOTFOUND;
        }
      }
      if (FAILED(hr)) return hr;
      scope.Commit();
      *pVal = found.Detach();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

STDMETHODIMP CTFConnections::_NewEnum(IUnknown** ppEnum) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFConnections::_NewEnum", [&]() { return EnumerateRows(ppEnum, E_FAIL, failures); });
}

STDMETHODIMP CTFConnections::get_DefaultConnection(ITFConnection** pVal) {
  FailureRecord* const failures = FailuresOf(resource_);
  return FinishCall(failures, "ITFConnections::get_DefaultConnection", [&]() -> HRESULT {
    if (pVal == nullptr) return E_POINTER;
    *pVal = nullptr;
    if (resource_ == nullptr) return E_FAIL;
    try {
      tf::dao::OperationScope scope(resource_->GetDatabase());
      tf::ComPtr<CTFConnection> found;
      // With no row marked "True" the call answers E_ENTRYNOTFOUND without noting a cause, and the
      // scope stays uncommitted.
      const HRESULT hr = ObjectMatching(*Rows(), "[Default Connection] = 'True'", found);
      if (hr == S_FALSE) return E_ENTRYNOTFOUND;
      if (FAILED(hr)) return hr;
      scope.Commit();
      *pVal = found.Detach();
      return S_OK;
    } catch (...) {
      return CaughtStatus(E_DATABASEERROR, failures);
    }
  });
}

}  // namespace tfs
