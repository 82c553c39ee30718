/*
 * Creates a browse object for the tree position and filter, fills it inside a database operation
 * scope and hands it out through QueryInterface.
 */
#include "namespace/tree_entries.h"

#include <string>

#include "namespace/browse_fill.h"
#include "namespace/ns_entries.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/operation_scope.h"

namespace tfs {

HRESULT ListTreeEntries(TagFileSession& session, std::string_view position, BSTR Filter, LONG Ordering,
                        INSEntries** pBrowseObject) noexcept {
  if (Filter == nullptr || pBrowseObject == nullptr) return E_POINTER;
  // Unknown ordering bits are refused before any object is made.
  if ((Ordering & ~static_cast<LONG>(NS_ORDER_KNOWN_BITS)) != 0) return E_NOTIMPL;
  try {
    tf::ComPtr<CNSEntries2> entries;
    HRESULT status = CNSEntries2::Create(&session, std::string(position), tf::BstrToUtf8(Filter),
                                         std::string(kBrowseCallerUpdate), entries);
    if (FAILED(status)) return status;
    {
      tf::dao::OperationScope scope(session.Database());
      status = entries->SqlFillArray(Ordering);
    }
    if (FAILED(status)) return status;
    return entries->QueryInterface(IID_INSEntries, reinterpret_cast<void**>(pBrowseObject));
  } catch (...) {
    // Any exception comes back as E_OUTOFMEMORY.
    return E_OUTOFMEMORY;
  }
}

}  // namespace tfs
