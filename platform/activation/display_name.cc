// Display names to monikers (MkParseDisplayName) and binding a moniker in a
// fresh bind context (BindMoniker, CoGetObject).
#include <cwchar>
#include <string>

#include "platform/activation/moniker_base.h"
#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/no_throw.h"
#include "tfplatform/com/text.h"

namespace tf::moniker {
namespace {

// The length of the longest prefix of `name`, ending at a "!" or at the end,
// that names an existing file; 0 when there is none.
std::size_t FilePrefixLength(std::wstring_view name) {
  std::size_t end = name.size();
  while (end != 0) {
    std::string found;
    if (FindExistingFile(WideToUtf8(name.substr(0, end)), found)) return end;
    const std::size_t bang = name.rfind(L'!', end - 1);
    if (bang == std::wstring_view::npos) break;
    end = bang;
  }
  return 0;
}

HRESULT Parse(IBindCtx* pbc, std::wstring_view name, ULONG* eaten, IMoniker** out) {
  const std::size_t file_length = FilePrefixLength(name);
  if (file_length == 0) return MK_E_SYNTAX;
  ComPtr<IMoniker> moniker = MakeFileMoniker(std::wstring(name.substr(0, file_length)));
  if (!moniker) return E_OUTOFMEMORY;
  std::size_t parsed = file_length;
  // What remains is parsed by the moniker made so far, which asks the object
  // it names; each step must take at least one character.
  while (parsed < name.size()) {
    std::wstring rest(name.substr(parsed));
    ULONG step = 0;
    ComPtr<IMoniker> next;
    HRESULT hr = moniker->ParseDisplayName(pbc, nullptr, rest.data(), &step, next.Put());
    if (FAILED(hr)) {
      *eaten = static_cast<ULONG>(parsed);
      return hr;
    }
    if (step == 0 || step > rest.size() || !next) {
      *eaten = static_cast<ULONG>(parsed);
      return MK_E_SYNTAX;
    }
    ComPtr<IMoniker> composed;
    if (hr = CreateGenericComposite(moniker.Get(), next.Get(), composed.Put()); FAILED(hr)) {
      *eaten = static_cast<ULONG>(parsed);
      return hr;
    }
    moniker = std::move(composed);
    parsed += step;
  }
  *eaten = static_cast<ULONG>(parsed);
  *out = moniker.Detach();
  return S_OK;
}

}  // namespace
}  // namespace tf::moniker

extern "C" HRESULT MkParseDisplayName(IBindCtx* pbc, LPCOLESTR szUserName, ULONG* pchEaten, IMoniker** ppmk) {
  if (pchEaten != nullptr) *pchEaten = 0;
  if (ppmk != nullptr) *ppmk = nullptr;
  if (pbc == nullptr || szUserName == nullptr || pchEaten == nullptr || ppmk == nullptr) return E_INVALIDARG;
  return tf::NoThrow([&] { return tf::moniker::Parse(pbc, szUserName, pchEaten, ppmk); });
}

extern "C" HRESULT BindMoniker(IMoniker* pmk, DWORD, REFIID iidResult, void** ppvResult) {
  if (ppvResult == nullptr) return E_INVALIDARG;
  *ppvResult = nullptr;
  if (pmk == nullptr) return E_INVALIDARG;
  tf::ComPtr<IBindCtx> context;
  if (HRESULT hr = CreateBindCtx(0, context.Put()); FAILED(hr)) return hr;
  return pmk->BindToObject(context.Get(), nullptr, iidResult, ppvResult);
}

extern "C" HRESULT CoGetObject(LPCWSTR pszName, BIND_OPTS* pBindOptions, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  if (pszName == nullptr) return E_INVALIDARG;
  tf::ComPtr<IBindCtx> context;
  if (HRESULT hr = CreateBindCtx(0, context.Put()); FAILED(hr)) return hr;
  if (pBindOptions != nullptr) {
    if (HRESULT hr = context->SetBindOptions(pBindOptions); FAILED(hr)) return hr;
  }
  ULONG eaten = 0;
  tf::ComPtr<IMoniker> moniker;
  if (HRESULT hr = MkParseDisplayName(context.Get(), pszName, &eaten, moniker.Put()); FAILED(hr)) return hr;
  return moniker->BindToObject(context.Get(), nullptr, riid, ppv);
}
