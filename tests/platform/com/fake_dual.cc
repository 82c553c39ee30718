/*
 * Implements the fake dual interface for the dispatch table tests and builds the table that maps
 * its automation names and identifiers to its methods. Each method adds one to record_.calls and
 * stores its inputs in record_, which the tests read back through Last(). Outputs are fixed values
 * or come from state set by SetName and SetHandedOut. The table is a compile-time constant,
 * returned by the tf::DispatchTableOf<IFakeDual> specialization.
 */
#include "tests/platform/com/fake_dual.h"

namespace {

using tf::DispatchDefault;
using tf::DispatchGet;
using tf::DispatchMethod;
using tf::DispatchPut;

// NOLINTBEGIN(readability-identifier-naming): the fake interface's names
constexpr tf::DispatchMember<IFakeDual> kMembers[] = {
    DispatchGet<&IFakeDual::get_Name>("Name", 1),
    DispatchPut<&IFakeDual::put_Name>("Name", 1),
    DispatchGet<&IFakeDual::get_Count>("Count", 2),
    DispatchMethod<&IFakeDual::Combine>("Combine", 3).Optional(2).Result(),
    DispatchMethod<&IFakeDual::Split>("Split", 4),
    DispatchMethod<&IFakeDual::Fail>("Fail", 5).Result(),
    DispatchMethod<&IFakeDual::Record>("Record", 6).Boolean(0).Short(1),
    DispatchMethod<&IFakeDual::Objects>("Objects", 7).Optional(0).Optional(1),
    DispatchMethod<&IFakeDual::Defaults>("Defaults", 8)
        .Optional(0, DispatchDefault::Long(7))
        .Optional(1, DispatchDefault::Text(L"x"))
        .Optional(2),
    DispatchMethod<&IFakeDual::Stamp>("Stamp", 9).InPointer(0).Optional(0),
    DispatchGet<&IFakeDual::get_Kind>("Kind", 10),
    DispatchPut<&IFakeDual::put_Kind>("Kind", 10),
};
// NOLINTEND(readability-identifier-naming)

std::wstring Recorded(BSTR text) { return text == nullptr ? L"<null>" : std::wstring(text, SysStringLen(text)); }

}  // namespace

// kMembers pairs a get and a put under one identifier for Name (1) and Kind (10). Parameter
// indices count from the first parameter, so Optional(2) on Combine makes its VARIANT optional,
// and Stamp's parameter 0 is an in-pointer that may be left out.
template <>
const tf::DispatchTable<IFakeDual>& tf::DispatchTableOf<IFakeDual>() noexcept {
  static constexpr DispatchTable<IFakeDual> kTable(kMembers);
  return kTable;
}

namespace tf::testing {

FakeDual::~FakeDual() {
  // record_.extra may hold a copy made by Combine, so it is cleared as well.
  SysFreeString(name_);
  VariantClear(&record_.extra);
}

// A null name stays null, so get_Name can hand out a null BSTR, which differs from an empty one.
void FakeDual::SetName(const wchar_t* name) {
  SysFreeString(name_);
  name_ = name == nullptr ? nullptr : SysAllocString(name);
}

STDMETHODIMP FakeDual::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IFakeDual) {
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  *ppvObject = static_cast<IFakeDual*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeDual::get_Name(BSTR* pVal) {
  ++record_.calls;
  *pVal = name_ == nullptr ? nullptr : SysAllocStringLen(name_, SysStringLen(name_));
  return S_OK;
}

STDMETHODIMP FakeDual::put_Name(BSTR newVal) {
  ++record_.calls;
  record_.name = Recorded(newVal);
  return S_OK;
}

STDMETHODIMP FakeDual::get_Count(LONG* pVal) {
  ++record_.calls;
  *pVal = 42;
  return S_OK;
}

STDMETHODIMP FakeDual::Combine(BSTR bstrText, LONG lNumber, VARIANT varExtra, BSTR* pbstrResult) {
  ++record_.calls;
  record_.text = Recorded(bstrText);
  record_.number = lNumber;
  VariantClear(&record_.extra);
  VariantCopy(&record_.extra, &varExtra);
  std::wstring result;
  // lNumber copies of the text: "ab" with 2 gives "abab". A count of 0 or less gives an empty,
  // non-null result.
  for (LONG i = 0; i < lNumber; ++i) result += std::wstring(bstrText, SysStringLen(bstrText));
  *pbstrResult = SysAllocStringLen(result.data(), static_cast<UINT>(result.size()));
  return S_OK;
}

STDMETHODIMP FakeDual::Split(VARIANT varInput, VARIANT* pFirst, LONG* plCount, BSTR* pbstrText) {
  ++record_.calls;
  // pFirst is initialized rather than cleared, relying on the dispatcher to have freed what the
  // caller's reference held, as the out-parameter test checks.
  VariantInit(pFirst);
  VariantCopy(pFirst, &varInput);
  *plCount = 3;
  *pbstrText = SysAllocString(L"split");
  return S_OK;
}

STDMETHODIMP FakeDual::Fail(LONG lStatus, BSTR* pbstrText) {
  ++record_.calls;
  *pbstrText = SysAllocString(L"made before the failure");
  return lStatus;
}

STDMETHODIMP FakeDual::Record(VARIANT_BOOL bFlag, SHORT iSmall, DATE When, DWORD dwCookie, FakeKind lKind) {
  ++record_.calls;
  record_.flag = bFlag;
  record_.small = iSmall;
  record_.when = When;
  record_.cookie = dwCookie;
  record_.kind = lKind;
  return S_OK;
}

STDMETHODIMP FakeDual::Objects(IUnknown* pUnknown, IDispatch* pDispatch, IUnknown** ppUnknown, IFakeDual** ppSelf) {
  ++record_.calls;
  record_.unknown = pUnknown;
  record_.dispatch = pDispatch;
  *ppUnknown = handed_out_;
  // handed_out_ may be null. Both outputs carry a reference that the caller must release.
  if (handed_out_ != nullptr) handed_out_->AddRef();
  *ppSelf = this;
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeDual::Defaults(LONG lNumber, BSTR bstrText, BSTR bstrNone) {
  ++record_.calls;
  record_.number = lNumber;
  record_.text = Recorded(bstrText);
  record_.name = Recorded(bstrNone);
  return S_OK;
}

STDMETHODIMP FakeDual::Stamp(DATE* pWhen) {
  ++record_.calls;
  // A null pointer means the argument was left out; when is then recorded as 0.
  record_.when_given = pWhen != nullptr;
  record_.when = pWhen != nullptr ? *pWhen : 0;
  return S_OK;
}

STDMETHODIMP FakeDual::get_Kind(FakeKind* pVal) {
  ++record_.calls;
  *pVal = record_.kind;
  return S_OK;
}

STDMETHODIMP FakeDual::put_Kind(FakeKind newVal) {
  ++record_.calls;
  record_.kind = newVal;
  return S_OK;
}

}  // namespace tf::testing
