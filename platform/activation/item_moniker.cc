// Item monikers: an item of the object to their left, which is asked for it
// through IOleItemContainer. The display name is the delimiter and the item.
#include <new>
#include <string>

#include "platform/activation/moniker_base.h"
#include "tfplatform/com/no_throw.h"
#include "tfplatform/com/task_mem.h"

namespace tf::moniker {
namespace {

// The delimiter is used only in the display name; binding and parsing need a moniker to the left
// that yields the container.
class ItemMoniker final : public MonikerBase {
 public:
  ItemMoniker(std::wstring delimiter, std::wstring item)
      : MonikerBase(MKSYS_ITEMMONIKER), delimiter_(std::move(delimiter)), item_(std::move(item)) {}

  STDMETHODIMP BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvResult) override {
    if (ppvResult == nullptr) return E_POINTER;
    *ppvResult = nullptr;
    // An item means nothing on its own, so a left moniker is required.
    if (pbc == nullptr || pmkToLeft == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      ComPtr<IOleItemContainer> container;
      // The container comes from the moniker on the left, and any failure there is returned as it
      // is.
      if (HRESULT hr = BindContainer(pbc, pmkToLeft, container); FAILED(hr)) return hr;
      // item_ is const, so a copy is made to pass a writable buffer.
      std::wstring item = item_;  // GetObject takes a writable text
      HRESULT hr = container->GetObject(item.data(), BindSpeed(pbc), pbc, riid, ppvResult);
      // The out pointer is cleared on failure, whatever the container may have written to it.
      if (FAILED(hr)) *ppvResult = nullptr;
      return hr;
    });
  }

  // The item's own object parses what follows it.
  STDMETHODIMP ParseDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                IMoniker** ppmkOut) override {
    if (pchEaten == nullptr || ppmkOut == nullptr) return E_POINTER;
    *pchEaten = 0;
    *ppmkOut = nullptr;
    if (pbc == nullptr || pmkToLeft == nullptr || pszDisplayName == nullptr) return E_INVALIDARG;
    return NoThrow([&] {
      ComPtr<IOleItemContainer> container;
      if (HRESULT hr = BindContainer(pbc, pmkToLeft, container); FAILED(hr)) return hr;
      std::wstring item = item_;
      ComPtr<IParseDisplayName> parser;
      // The item's object is asked for IParseDisplayName, and the rest of the name is then handed
      // to it.
      HRESULT hr = container->GetObject(item.data(), BindSpeed(pbc), pbc, IID_IParseDisplayName, parser.PutVoid());
      if (FAILED(hr)) return hr;
      return parser->ParseDisplayName(pbc, pszDisplayName, pchEaten, ppmkOut);
    });
  }

  STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* ppszDisplayName) override {
    if (ppszDisplayName == nullptr) return E_POINTER;
    *ppszDisplayName = nullptr;
    return NoThrow([&] {
      // A delimiter "!" and an item "Sheet1" display as "!Sheet1".
      const std::wstring text = delimiter_ + item_;
      *ppszDisplayName = TaskMemStrDup(text.data(), text.size());
      return *ppszDisplayName != nullptr ? S_OK : E_OUTOFMEMORY;
    });
  }

  // An item changes when the object holding it does.
  STDMETHODIMP GetTimeOfLastChange(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) override {
    if (pFileTime == nullptr) return E_POINTER;
    if (pmkToLeft == nullptr) return MK_E_NOTBINDABLE;
    // The left is asked with no left of its own.
    return pmkToLeft->GetTimeOfLastChange(pbc, nullptr, pFileTime);
  }

  // Items are named without regard to case; the delimiter is not part of the name.
  bool Equals(MonikerBase& other) override { return EqualNoCase(item_, static_cast<ItemMoniker&>(other).item_); }
  // The hash uses only the item, as Equals does, so the delimiter never makes equal monikers hash
  // differently.
  DWORD HashValue() override { return HashTextNoCase(item_); }

 private:
  const std::wstring delimiter_;
  const std::wstring item_;
};

}  // namespace

ComPtr<IMoniker> MakeItemMoniker(std::wstring delimiter, std::wstring item) {
  return ComPtr<IMoniker>::Adopt(new (std::nothrow) ItemMoniker(std::move(delimiter), std::move(item)));
}

// Turns "!a!b" into item monikers for "a" and "b", both with the delimiter "!", composed left to
// right. The first pass finds end 2 and takes "a", the second finds end 4 and takes "b", and start
// 5 then ends the loop, with all 4 characters eaten.
HRESULT ParseItemNames(std::wstring_view text, ULONG* eaten, IMoniker** out) {
  *eaten = 0;
  *out = nullptr;
  if (text.empty() || text.front() != L'!') return MK_E_SYNTAX;
  ComPtr<IMoniker> result;
  std::size_t start = 1;
  // Using <= lets a trailing "!" reach the empty-name check: "!a!" fails with start 3 and end 3,
  // and "!" alone fails at once.
  while (start <= text.size()) {
    std::size_t end = text.find(L'!', start);
    if (end == std::wstring_view::npos) end = text.size();
    if (end == start) return MK_E_SYNTAX;
    ComPtr<IMoniker> item = MakeItemMoniker(L"!", std::wstring(text.substr(start, end - start)));
    if (!item) return E_OUTOFMEMORY;
    ComPtr<IMoniker> composed;
    // On the first pass result is null, so the composite is the item itself, and a single name
    // such as "!a" yields a plain item moniker.
    if (HRESULT hr = CreateGenericComposite(result.Get(), item.Get(), composed.Put()); FAILED(hr)) return hr;
    result = std::move(composed);
    start = end + 1;
  }
  *eaten = static_cast<ULONG>(text.size());
  *out = result.Detach();
  return S_OK;
}

}  // namespace tf::moniker

// A null delimiter becomes an empty one, but a null item is rejected.
extern "C" HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk) {
  if (ppmk == nullptr) return E_INVALIDARG;
  *ppmk = nullptr;
  if (lpszItem == nullptr) return E_INVALIDARG;
  return tf::NoThrow([&] {
    tf::ComPtr<IMoniker> moniker = tf::moniker::MakeItemMoniker(lpszDelim != nullptr ? lpszDelim : L"", lpszItem);
    if (!moniker) return E_OUTOFMEMORY;
    *ppmk = moniker.Detach();
    return S_OK;
  });
}
