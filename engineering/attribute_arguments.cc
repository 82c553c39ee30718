/*
 * Converts with VariantChangeType into `out`, folding every conversion failure other than
 * E_OUTOFMEMORY into E_INVALIDARG.
 */
#include "engineering/attribute_arguments.h"

namespace tfs {

HRESULT AttributeValueAs(const VARIANT& value, VARTYPE type, tf::Variant& out) noexcept {
  const HRESULT status = VariantChangeType(out.Put(), &value, 0, type);
  if (SUCCEEDED(status)) return S_OK;
  return status == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_INVALIDARG;
}

}  // namespace tfs
