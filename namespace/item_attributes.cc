// QueryAttributeIDs and GetDescription: the attributes of an item.
#include "core/tag_file_server.h"

STDMETHODIMP CTagFileServer2::GetDescription(BSTR, VARIANT, LONG, VARIANT, VARIANT*, VARIANT*) { return E_NOTIMPL; }
STDMETHODIMP CTagFileServer2::QueryAttributeIDs(BSTR, VARIANT, LONG, VARIANT*, VARIANT*, VARIANT*) {
  return E_NOTIMPL;
}
