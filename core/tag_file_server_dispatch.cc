// Late-bound calls on every dual face of the server object, and the
// control-engine face: not provided.
#include "core/not_provided.h"
#include "core/tag_file_server.h"

namespace tfs {

STDMETHODIMP CTagFileServer2::AddControlEngine(BSTR, BSTR, BSTR) {
  return failures_.Finish("AddControlEngine", NotProvided());
}
STDMETHODIMP CTagFileServer2::EditControlEngine(BSTR, BSTR, BSTR) {
  return failures_.Finish("EditControlEngine", NotProvided());
}
STDMETHODIMP CTagFileServer2::DeleteControlEngine(BSTR) {
  return failures_.Finish("DeleteControlEngine", NotProvided());
}
STDMETHODIMP CTagFileServer2::SetAsDefaultControlEngine(BSTR) {
  return failures_.Finish("SetAsDefaultControlEngine", NotProvided());
}

}  // namespace tfs
