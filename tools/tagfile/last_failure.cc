/*
 * Fetches the text of the server object's last failure through ITFLastFailure, and answers "" when
 * any step does not work.
 */
#include "tools/tagfile/last_failure.h"

#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfserver/failure_text.h"

namespace tagfile {

std::string LastFailureText(IUnknown* server) {
  if (server == nullptr) return {};
  tf::ComPtr<ITFLastFailure> failure;
  if (FAILED(server->QueryInterface(IID_ITFLastFailure, failure.PutVoid())) || !failure) return {};
  tf::Bstr text;
  // Only S_OK counts; any other success code also gives "".
  if (failure->get_LastFailureText(text.Put()) != S_OK) return {};
  return tf::BstrToUtf8(text.Get());
}

}  // namespace tagfile
