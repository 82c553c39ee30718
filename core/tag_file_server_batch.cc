// ITFBatch on the server object: the batch is the session's write batch.
#include "core/tag_file_server.h"

namespace tfs {

STDMETHODIMP CTagFileServer2::Begin() { return failures_.Finish("ITFBatch::Begin", batch_.Begin(Session())); }
STDMETHODIMP CTagFileServer2::Commit() { return failures_.Finish("ITFBatch::Commit", batch_.Commit(Session())); }
STDMETHODIMP CTagFileServer2::Abandon() { return failures_.Finish("ITFBatch::Abandon", batch_.Abandon()); }
STDMETHODIMP CTagFileServer2::get_Active(VARIANT_BOOL* pVal) {
  return failures_.Finish("ITFBatch::get_Active", batch_.GetActive(pVal));
}

}  // namespace tfs
