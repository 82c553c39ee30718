// IUpdate2's update cycle on the server object: ClearUpdateFlags,
// DeleteRelicts and CreateLookUpTable.
#include "core/tag_file_server.h"

STDMETHODIMP CTagFileServer2::ClearUpdateFlags() { return E_NOTIMPL; }
STDMETHODIMP CTagFileServer2::DeleteRelicts(BSTR) { return E_NOTIMPL; }
STDMETHODIMP CTagFileServer2::CreateLookUpTable() { return E_NOTIMPL; }
