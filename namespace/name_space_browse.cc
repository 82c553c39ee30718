// GetNSEntries, ChangePos and GetPos of INSInfo2.
#include "core/tag_file_server.h"

STDMETHODIMP CTagFileServer2::GetNSEntries(BSTR, LONG, VARIANT, LONG, INSEntries** pBrowseObject) {
  if (pBrowseObject != nullptr) *pBrowseObject = nullptr;
  return E_NOTIMPL;
}
HRESULT CTagFileServer2::NsChangePos(BSTR, VARIANT, LONG) noexcept { return E_NOTIMPL; }
HRESULT CTagFileServer2::NsGetPos(BSTR, VARIANT, BSTR* FullPath) noexcept {
  if (FullPath != nullptr) *FullPath = nullptr;
  return E_NOTIMPL;
}
