#include "namespace/ns_entries.h"

#include <new>
#include <string_view>

#include "namespace/browse_fill.h"
#include "namespace/variant_enumerator.h"
#include "session/tag_file_session.h"

namespace tfs {

namespace {

struct DispatchName {
  std::wstring_view name;
  DISPID id;
};
constexpr DispatchName kDispatchNames[] = {
    {L"Count", CNSEntries2::kDispidCount},
    {L"Item", DISPID_VALUE},
    {L"_NewEnum", DISPID_NEWENUM},
};

OLECHAR AsciiLower(OLECHAR c) { return c >= L'A' && c <= L'Z' ? static_cast<OLECHAR>(c - L'A' + L'a') : c; }

// Automation names compare without regard to case; ours are ASCII.
bool SameName(std::wstring_view a, const OLECHAR* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return b[i] == 0;
}

// A failure of the invoked operation, reported as automation does it.
HRESULT Exception(HRESULT status, EXCEPINFO* info) {
  if (info != nullptr) {
    *info = EXCEPINFO{};
    info->scode = status;
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT CNSEntries2::Create(TagFileSession* session, std::string position, std::string filter, std::string caller,
                            tf::ComPtr<CNSEntries2>& out) noexcept {
  out = nullptr;
  auto* entries = new (std::nothrow) CNSEntries2(session, std::move(position), std::move(filter), std::move(caller));
  if (entries == nullptr) return E_OUTOFMEMORY;
  out = tf::ComPtr<CNSEntries2>(entries);
  return S_OK;
}

HRESULT CNSEntries2::SqlFillArray(LONG ordering) noexcept {
  count_ = 0;
  BrowseFillRequest request;
  request.database = session_ != nullptr ? session_->Database() : nullptr;
  request.trace = session_ != nullptr ? session_->TraceFile() : nullptr;
  request.position = position_;
  request.filter = filter_;
  request.caller = caller_;
  request.ordering = ordering;
  const HRESULT status = FillBrowseEntries(request, entries_);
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

// --- IDispatch --------------------------------------------------------------------

STDMETHODIMP CNSEntries2::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP CNSEntries2::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo == nullptr) return E_POINTER;
  *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP CNSEntries2::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (cNames == 0) return S_OK;
  if (rgszNames == nullptr || rgDispId == nullptr) return E_POINTER;
  HRESULT status = S_OK;
  rgDispId[0] = DISPID_UNKNOWN;
  for (const DispatchName& entry : kDispatchNames) {
    if (rgszNames[0] != nullptr && SameName(entry.name, rgszNames[0])) rgDispId[0] = entry.id;
  }
  if (rgDispId[0] == DISPID_UNKNOWN) status = DISP_E_UNKNOWNNAME;
  // None of the operations has named parameters.
  for (UINT i = 1; i < cNames; ++i) {
    rgDispId[i] = DISPID_UNKNOWN;
    status = DISP_E_UNKNOWNNAME;
  }
  return status;
}

STDMETHODIMP CNSEntries2::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (pDispParams == nullptr) return E_POINTER;
  if (pDispParams->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if ((wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) return DISP_E_MEMBERNOTFOUND;
  // Every operation has a result; a caller without a place for it gets none.
  tf::Variant result;
  HRESULT status = S_OK;
  switch (dispIdMember) {
    case kDispidCount: {
      if (pDispParams->cArgs != 0) return DISP_E_BADPARAMCOUNT;
      LONG count = 0;
      status = get_Count(&count);
      if (SUCCEEDED(status)) result = tf::Variant(count);
      break;
    }
    case DISPID_VALUE: {
      if (pDispParams->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      tf::Variant index;
      if (FAILED(VariantChangeType(index.Get(), &pDispParams->rgvarg[0], 0, VT_I4))) {
        if (puArgErr != nullptr) *puArgErr = 0;
        return DISP_E_TYPEMISMATCH;
      }
      status = get_Item(index->lVal, result.Put());
      break;
    }
    case DISPID_NEWENUM: {
      if (pDispParams->cArgs != 0) return DISP_E_BADPARAMCOUNT;
      tf::ComPtr<IUnknown> enumerator;
      status = _NewEnum(enumerator.Put());
      if (SUCCEEDED(status)) result = tf::Variant(enumerator.Get());
      break;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  if (FAILED(status)) return Exception(status, pExcepInfo);
  if (pVarResult != nullptr) result.Detach(pVarResult);
  return S_OK;
}

}  // namespace tfs
