// Late-bound calls on the ITFLastFailure face.
#include "core/last_failure_face.h"

#include <cwchar>
#include <string_view>

#include "core/not_provided.h"
#include "tfplatform/com/bstr.h"
#include "tfplatform/text/ascii.h"

namespace tfs::server_faces {

namespace {

// Its 15 characters are compared case-insensitively with a caller's name by IsLastFailureTextName.
constexpr std::string_view kLastFailureTextName = "LastFailureText";

// Null gives false; lengths are compared first, so L"LastFailureTex" (14 characters) fails at
// once, while L"lastfailuretext" matches.
bool IsLastFailureTextName(const OLECHAR* name) {
  if (name == nullptr) return false;
  const std::size_t length = std::wcslen(name);
  if (length != kLastFailureTextName.size()) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Any character beyond ASCII differs from every character of the name.
    if (name[i] > 0x7F) return false;
    // The narrowing cast is exact only because the check above kept the character within ASCII;
    // without it 0x14C would narrow to 0x4C, an 'L', and could match.
    if (tf::text::AsciiLower(static_cast<char>(name[i])) != tf::text::AsciiLower(kLastFailureTextName[i])) return false;
  }
  return true;
}

}  // namespace

STDMETHODIMP LastFailureFace::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP LastFailureFace::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) { return NotProvided(ppTInfo); }

STDMETHODIMP LastFailureFace::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (rgszNames == nullptr || rgDispId == nullptr) return E_POINTER;
  if (cNames == 0) return E_INVALIDARG;
  // Every slot gets DISPID_UNKNOWN first, so no failing path leaves an identifier unset.
  for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  if (!IsLastFailureTextName(rgszNames[0])) return DISP_E_UNKNOWNNAME;
  rgDispId[0] = DISPID_TFLASTFAILURETEXT;
  // Names after the first would be parameter names, and the property has none: slot 0 keeps its
  // identifier but the call reports DISP_E_UNKNOWNNAME.
  return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

STDMETHODIMP LastFailureFace::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT*) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  // A read-only property: a put, or a plain method call, finds no member.
  if (dispIdMember != DISPID_TFLASTFAILURETEXT || (wFlags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
  if (pDispParams == nullptr) return E_INVALIDARG;
  if (pDispParams->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (pDispParams->cArgs != 0) return DISP_E_BADPARAMCOUNT;

  BSTR text = nullptr;
  const HRESULT got = get_LastFailureText(&text);
  // With an EXCEPINFO, the getter's failure goes into its scode and the call returns
  // DISP_E_EXCEPTION; without one, the HRESULT is returned directly.
  if (FAILED(got)) {
    if (pExcepInfo == nullptr) return got;
    *pExcepInfo = {};
    pExcepInfo->scode = got;
    return DISP_E_EXCEPTION;
  }
  if (pVarResult == nullptr) {
    // The caller wants no result.
    SysFreeString(text);
    return S_OK;
  }
  VariantInit(pVarResult);
  pVarResult->vt = VT_BSTR;
  // The VARIANT takes over the string, so it is not freed here; the caller releases it with
  // VariantClear.
  pVarResult->bstrVal = text;
  return S_OK;
}

}  // namespace tfs::server_faces
