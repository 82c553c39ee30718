// GetNSEntries, ChangePos and GetPos of INSInfo2.
#include <new>
#include <string>

#include "namespace/browse_fill.h"
#include "namespace/name_space.h"
#include "namespace/name_space_position.h"
#include "namespace/ns_entries.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/dao/operation_scope.h"

namespace tfs {

HRESULT NameSpace::GetNSEntries(BSTR Filter, LONG Ordering, VARIANT, LONG, INSEntries** pBrowseObject) {
  session_.Trace("> Enter TFServer::INSInfo2::GetNSEntries Filter='%ws' Ordering=%i\n", Filter,
                 static_cast<int>(Ordering));
  // A missing out location is refused like a missing Filter: there is
  // nowhere to hand the listing.
  if (Filter == nullptr || pBrowseObject == nullptr) {
    session_.Trace("< Leave TFServer::INSInfo2::GetNSEntries return E_POINTER\n");
    return E_POINTER;
  }
  if ((Ordering & ~static_cast<LONG>(NS_ORDER_KNOWN_BITS)) != 0) {
    session_.Trace("< Leave TFServer::INSInfo2::GetNSEntries return E_NOTIMPL\n");
    return E_NOTIMPL;
  }
  HRESULT status = S_OK;
  try {
    filter_ = tf::BstrToUtf8(Filter);
    tf::ComPtr<CNSEntries2> entries;
    status = CNSEntries2::Create(&session_, position_, filter_, std::string(kBrowseCallerNsInfo), entries);
    if (SUCCEEDED(status)) {
      tf::dao::OperationScope scope(session_.Database());
      status = entries->SqlFillArray(Ordering);
    }
    // A failed fill hands out nothing; the out location is left as it was.
    if (SUCCEEDED(status)) status = entries->QueryInterface(IID_INSEntries, reinterpret_cast<void**>(pBrowseObject));
  } catch (...) {
    status = E_OUTOFMEMORY;
  }
  session_.Trace("< Leave TFServer::INSInfo2::GetNSEntries return %08x\n", static_cast<unsigned>(status));
  return status;
}

HRESULT NameSpace::ChangePos(BSTR ElementName, VARIANT, LONG Direction) noexcept {
  try {
    const std::string element_name = tf::BstrToUtf8(ElementName);
    tf::dao::Database* database = session_.Database();
    tf::dao::OperationScope scope(database);
    return ChangeNsPosition(position_, element_name, Direction, [database](std::string_view position) {
      return PositionNamesContainer(database, position);
    });
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT NameSpace::GetPos(BSTR ElementName, VARIANT, BSTR* FullPath) noexcept {
  // The position cannot be handed out without a place for it.
  if (FullPath == nullptr) return E_POINTER;
  *FullPath = nullptr;
  try {
    tf::Bstr path = tf::Bstr::FromUtf8(NsFullPath(position_, tf::BstrToUtf8(ElementName)));
    if (path.IsNull()) return E_OUTOFMEMORY;
    *FullPath = path.Detach();
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace tfs
