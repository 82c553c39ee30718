// The objects a collection's enumerator (IEnumVARIANT) hands out, each asked
// for the interface the caller works with.
#pragma once

#include <string>
#include <vector>

#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/tfserver.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {

// `handed_out`: what _NewEnum gave; `what` names the listing in messages.
template <typename Interface>
std::vector<tf::ComPtr<Interface>> Enumerated(IUnknown* handed_out, const std::string& what, ITFEngineer2* server) {
  tf::ComPtr<IEnumVARIANT> enumerator;
  if (handed_out == nullptr || FAILED(handed_out->QueryInterface(IID_IEnumVARIANT, enumerator.PutVoid()))) {
    ThrowFailure("cannot list " + what + ": the server handed out no enumerator", server);
  }
  std::vector<tf::ComPtr<Interface>> objects;
  for (;;) {
    tf::Variant element;
    ULONG fetched = 0;
    const HRESULT status = enumerator->Next(1, element.Put(), &fetched);
    ThrowIfFailed(status, "cannot list " + what, server);
    if (fetched == 0) break;
    tf::ComPtr<Interface> object;
    IUnknown* unknown = element.Type() == VT_DISPATCH ? element->pdispVal : nullptr;
    if (unknown == nullptr || FAILED(unknown->QueryInterface(tf::IidOf<Interface>(), object.PutVoid()))) {
      ThrowFailure("cannot list " + what + ": the server handed out something else", server);
    }
    objects.push_back(std::move(object));
    if (status == S_FALSE) break;
  }
  return objects;
}

}  // namespace tagfile
