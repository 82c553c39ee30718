// ITFLastFailure on the server object: the text lives in the session's
// failure record.
#include "core/tag_file_server.h"
#include "tfplatform/com/text.h"

namespace tfs {

STDMETHODIMP CTagFileServer2::get_LastFailureText(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  try {
    *pVal = tf::Utf8ToBstr(failures_.Text());
  } catch (...) {
    *pVal = nullptr;
  }
  if (*pVal == nullptr) return E_OUTOFMEMORY;
  return failures_.HasFailure() ? S_OK : S_FALSE;
}

}  // namespace tfs
