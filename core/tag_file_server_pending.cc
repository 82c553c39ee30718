// The server object's operations that the later parts of the module build:
// change notification (INSInfo2's advise pair), the tree-editing faces
// (IUpdate, IUpdate2), the control-engine face and late-bound dispatch. Until
// then each answers E_NOTIMPL and sets its interface and text out-parameters to null.
#include "core/tag_file_server.h"

namespace {

// Clears an interface or text out-parameter before answering E_NOTIMPL, so a caller that ignores
// the code never reads or releases what it passed in. A null out-parameter is skipped rather than
// answered with E_POINTER.
template <typename T>
HRESULT NotYet(T** out) noexcept {
  if (out != nullptr) *out = nullptr;
  return E_NOTIMPL;
}

// Serves operations with no out-parameter, or one that is not a pointer to a pointer; it writes
// nothing.
HRESULT NotYet() noexcept { return E_NOTIMPL; }

}  // namespace

// --- dispatch of every dual face ----------------------------------------------------

HRESULT CTagFileServer2::FaceGetTypeInfoCount(ServerFaceId, UINT* pctinfo) noexcept {
  // No type information is offered.
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

// ServerFaceId is ignored, so every face gives the same answer. This matches the count of 0 above:
// *ppTInfo is nulled and E_NOTIMPL returned.
HRESULT CTagFileServer2::FaceGetTypeInfo(ServerFaceId, UINT, LCID, ITypeInfo** ppTInfo) noexcept {
  return NotYet(ppTInfo);
}

// Names are not mapped yet, so the caller's DISPID array is left exactly as passed.
HRESULT CTagFileServer2::FaceGetIDsOfNames(ServerFaceId, REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept {
  return NotYet();
}

// Late-bound calls on every face fail here without writing the result VARIANT, the EXCEPINFO or
// the argument-error index.
HRESULT CTagFileServer2::FaceInvoke(ServerFaceId, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                    UINT*) noexcept {
  return NotYet();
}

// --- INSInfo2 -------------------------------------------------------------------

STDMETHODIMP CTagFileServer2::AdviseDataChange(LONG, IUnknown*, IDispatch*, DWORD*) { return NotYet(); }
// The cookie of AdviseDataChange is a DWORD*, which the template cannot bind, so the plain
// overload runs and the cookie is left unset.
STDMETHODIMP CTagFileServer2::UnadviseDataChange(DWORD) { return NotYet(); }

// --- IUpdate and IUpdate2 -------------------------------------------------------

STDMETHODIMP CTagFileServer2::GetEntries(BSTR, LONG, VARIANT, LONG, INSEntries** pBrowseObject) {
  // INSEntries** binds to the template, so *pBrowseObject comes back null.
  return NotYet(pBrowseObject);
}
HRESULT CTagFileServer2::TreeChangePos(BSTR, VARIANT, LONG) noexcept { return NotYet(); }
// BSTR is an OLECHAR*, so BSTR* binds to the template with T = OLECHAR and *FullPath is nulled.
HRESULT CTagFileServer2::TreeGetPos(BSTR, VARIANT, BSTR* FullPath) noexcept { return NotYet(FullPath); }
// VisibleConstants* is no pointer to a pointer, so *pVal keeps whatever the caller had.
STDMETHODIMP CTagFileServer2::get_Visible(VisibleConstants*) { return NotYet(); }
STDMETHODIMP CTagFileServer2::put_Visible(VisibleConstants) { return NotYet(); }
STDMETHODIMP CTagFileServer2::get_Connection(BSTR* pVal) { return NotYet(pVal); }
STDMETHODIMP CTagFileServer2::put_Connection(BSTR) { return NotYet(); }
// The VARIANT out-parameter is not cleared.
STDMETHODIMP CTagFileServer2::GetConnections(VARIANT*) { return NotYet(); }
STDMETHODIMP CTagFileServer2::CreateDatabase(BSTR, VARIANT_BOOL) { return NotYet(); }
STDMETHODIMP CTagFileServer2::AddNewBlock(BSTR) { return NotYet(); }
STDMETHODIMP CTagFileServer2::AddNewSymbol(BSTR, BSTR, BSTR, AccessConstants) { return NotYet(); }
STDMETHODIMP CTagFileServer2::Delete(BSTR) { return NotYet(); }
STDMETHODIMP CTagFileServer2::get_AccessRights(AccessConstants*) { return NotYet(); }
STDMETHODIMP CTagFileServer2::put_AccessRights(AccessConstants) { return NotYet(); }
STDMETHODIMP CTagFileServer2::get_Address(BSTR* pVal) { return NotYet(pVal); }
STDMETHODIMP CTagFileServer2::put_Address(BSTR) { return NotYet(); }
// Attributes and Errors are left untouched.
STDMETHODIMP CTagFileServer2::GetProperties(BSTR, VARIANT, LONG, VARIANT, VARIANT*, VARIANT*) { return NotYet(); }
STDMETHODIMP CTagFileServer2::PutProperties(BSTR, VARIANT, LONG, VARIANT, VARIANT, VARIANT*) { return NotYet(); }

// --- IControlEngine -------------------------------------------------------------

STDMETHODIMP CTagFileServer2::AddControlEngine(BSTR, BSTR, BSTR) { return NotYet(); }
// The control-engine operations take only text and report nothing back.
STDMETHODIMP CTagFileServer2::EditControlEngine(BSTR, BSTR, BSTR) { return NotYet(); }
STDMETHODIMP CTagFileServer2::DeleteControlEngine(BSTR) { return NotYet(); }
STDMETHODIMP CTagFileServer2::SetAsDefaultControlEngine(BSTR) { return NotYet(); }
