// Class identifiers by ProgID and back.
#include <cwchar>

#include "platform/activation/class_keys.h"
#include "tfplatform/activation/activation.h"
#include "tfplatform/com/no_throw.h"
#include "tfplatform/com/text.h"

extern "C" HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
  return tf::NoThrow([&] {
    CLSID clsid;
    // The ProgID is looked up as UTF-8; on failure CLSID_NULL is stored, so the caller never keeps
    // a stale identifier.
    const HRESULT hr = tf::activation::ReadClassOfProgId(tf::WideToUtf8(lpszProgID), clsid);
    *lpclsid = SUCCEEDED(hr) ? clsid : CLSID_NULL;
    return hr;
  });
}

extern "C" HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (lplpszProgID == nullptr) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  // The output was cleared first, so it stays null on each failure path, an unknown class
  // included.
  return tf::NoThrow([&] {
    std::string prog_id;
    if (HRESULT hr = tf::activation::ReadProgIdOfClass(clsid, prog_id); FAILED(hr)) return hr;
    const std::wstring wide = tf::Utf8ToWide(prog_id);
    *lplpszProgID = tf::TaskMemStrDup(wide.data(), wide.size());
    return *lplpszProgID != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

extern "C" HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (pclsid == nullptr) return E_INVALIDARG;
  // A null string names the null class and succeeds.
  if (lpsz == nullptr) {
    *pclsid = CLSID_NULL;
    return S_OK;
  }
  if (lpsz[0] == L'{') {
    const std::size_t length = std::wcslen(lpsz);
    // A braced identifier is exactly 38 characters: 32 hexadecimal digits, four hyphens and two
    // braces; any other length, or a failed parse, gives CO_E_CLASSSTRING.
    if (length == 38 && tf::ParseGuid(lpsz, length, *pclsid)) return S_OK;
    *pclsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
  }
  // Text that does not open with a brace is taken as a ProgID.
  return CLSIDFromProgID(lpsz, pclsid);
}
