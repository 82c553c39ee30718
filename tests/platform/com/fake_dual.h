// A small dual interface for the dispatch-table tests, and an object that
// implements it by recording what each operation received. The object lives
// on the stack and counts its references.
#pragma once

#include <string>

#include "tfplatform/com/dispatch_table.h"

// NOLINTBEGIN(readability-identifier-naming): interface style, as the runtime's
enum FakeKind : LONG { FAKE_NONE = 0, FAKE_PUMP = 1, FAKE_VALVE = 2 };

struct IFakeDual : IDispatch {
  STDMETHOD(get_Name)(BSTR* pVal) = 0;
  STDMETHOD(put_Name)(BSTR newVal) = 0;
  STDMETHOD(get_Count)(LONG* pVal) = 0;
  // Result: bstrText repeated lNumber times; varExtra may be left out.
  STDMETHOD(Combine)(BSTR bstrText, LONG lNumber, VARIANT varExtra, BSTR* pbstrResult) = 0;
  // Three out-parameters the caller passes by reference.
  STDMETHOD(Split)(VARIANT varInput, VARIANT* pFirst, LONG* plCount, BSTR* pbstrText) = 0;
  // Returns lStatus, after allocating the result text.
  STDMETHOD(Fail)(LONG lStatus, BSTR* pbstrText) = 0;
  STDMETHOD(Record)(VARIANT_BOOL bFlag, SHORT iSmall, DATE When, DWORD dwCookie, FakeKind lKind) = 0;
  STDMETHOD(Objects)(IUnknown* pUnknown, IDispatch* pDispatch, IUnknown** ppUnknown, IFakeDual** ppSelf) = 0;
  // Every argument optional: 7, "x" and the null text.
  STDMETHOD(Defaults)(LONG lNumber, BSTR bstrText, BSTR bstrNone) = 0;
  // pWhen is an input, null when left out.
  STDMETHOD(Stamp)(DATE* pWhen) = 0;
  STDMETHOD(get_Kind)(FakeKind* pVal) = 0;
  STDMETHOD(put_Kind)(FakeKind newVal) = 0;

 protected:
  ~IFakeDual() = default;
};
TF_DECLARE_INTERFACE_ID(IFakeDual, "907F3C71-42AC-4FB3-B6FA-3AADB547A6D0")
// NOLINTEND(readability-identifier-naming)

template <>
const tf::DispatchTable<IFakeDual>& tf::DispatchTableOf<IFakeDual>() noexcept;

namespace tf::testing {

// What the last call received; a null text is recorded as "<null>".
struct FakeRecord {
  int calls = 0;
  std::wstring name = L"<null>";
  std::wstring text;
  LONG number = 0;
  VARIANT extra{};
  VARIANT_BOOL flag = 0;
  SHORT small = 0;
  DATE when = 0;
  DWORD cookie = 0;
  FakeKind kind = FAKE_NONE;
  bool when_given = false;
  IUnknown* unknown = nullptr;
  IDispatch* dispatch = nullptr;
};

class FakeDual final : public DualInterface<IFakeDual> {
 public:
  FakeDual() = default;
  ~FakeDual();
  FakeDual(const FakeDual&) = delete;
  FakeDual& operator=(const FakeDual&) = delete;

  // The object Objects hands out as its IUnknown out-parameter.
  void SetHandedOut(IUnknown* object) { handed_out_ = object; }
  // The name the property get hands out (null: the null text).
  void SetName(const wchar_t* name);
  ULONG Refs() const { return refs_; }
  const FakeRecord& Last() const { return record_; }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }

  STDMETHODIMP get_Name(BSTR* pVal) override;
  STDMETHODIMP put_Name(BSTR newVal) override;
  STDMETHODIMP get_Count(LONG* pVal) override;
  STDMETHODIMP Combine(BSTR bstrText, LONG lNumber, VARIANT varExtra, BSTR* pbstrResult) override;
  STDMETHODIMP Split(VARIANT varInput, VARIANT* pFirst, LONG* plCount, BSTR* pbstrText) override;
  STDMETHODIMP Fail(LONG lStatus, BSTR* pbstrText) override;
  STDMETHODIMP Record(VARIANT_BOOL bFlag, SHORT iSmall, DATE When, DWORD dwCookie, FakeKind lKind) override;
  STDMETHODIMP Objects(IUnknown* pUnknown, IDispatch* pDispatch, IUnknown** ppUnknown, IFakeDual** ppSelf) override;
  STDMETHODIMP Defaults(LONG lNumber, BSTR bstrText, BSTR bstrNone) override;
  STDMETHODIMP Stamp(DATE* pWhen) override;
  STDMETHODIMP get_Kind(FakeKind* pVal) override;
  STDMETHODIMP put_Kind(FakeKind newVal) override;

 private:
  ULONG refs_ = 0;
  BSTR name_ = nullptr;
  IUnknown* handed_out_ = nullptr;
  FakeRecord record_;
};

}  // namespace tf::testing
