#include "editing/element_properties.h"

#include <string>

#include "editing/cursor_element.h"
#include "session/caught_failure_status.h"
#include "store/connection_record_set.h"
#include "store/resource_record_set.h"
#include "store/sql_text.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using store::BracketedTableName;
using store::ResourceTable;

// The Vext Path of a resource whose addresses are symbols, not set by hand.
constexpr std::string_view kSymbolicVextPath = "<Symbolic>";

bool AcceptedValue(ElementProperty property, const PropertyValue& value) {
  switch (property) {
    case ElementProperty::kVisible:
      return value.number == ITEM_NOTVISIBLE || value.number == ITEM_VISIBLE;
    case ElementProperty::kAccessRights:
      return value.number >= ACCESS_WRITABLE && value.number <= ACCESS_BOTH;
    default:
      return true;
  }
}

// The column of `property` in a Tag List or Structure row.
template <class Row>
void Load(const Row& row, ElementProperty property, PropertyValue& value) {
  switch (property) {
    case ElementProperty::kVisible:
      value.number = row.m_Visible;
      break;
    case ElementProperty::kConnection:
      value.text = row.m_Connection;
      break;
    case ElementProperty::kAccessRights:
      value.number = row.m_Access;
      break;
    case ElementProperty::kAddress:
      value.text = row.m_Address;
      break;
  }
}

template <class RecordSet>
void Store(RecordSet& rows, ElementProperty property, const PropertyValue& value) {
  try {
    rows.Edit();
    switch (property) {
      case ElementProperty::kVisible:
        rows.m_Visible = static_cast<BYTE>(value.number);
        break;
      case ElementProperty::kConnection:
        rows.m_Connection = value.text;
        break;
      case ElementProperty::kAccessRights:
        rows.m_Access = static_cast<BYTE>(value.number);
        break;
      case ElementProperty::kAddress:
        rows.m_Address = value.text;
        break;
    }
    rows.Update();
  } catch (...) {
    try {
      rows.CancelUpdate();
    } catch (...) {
      // Nothing was being edited.
    }
    throw;
  }
}

// Sets Visible in the current row of `members` and in every row of its
// subtree: the rows after it in ID order up to the next one whose Level is
// not greater. One statement over the ID range, whatever the subtree's size.
void StoreVisibleSubtree(tf::dao::Database& database, CStructureRecordSet& members, const std::string& resource,
                         LONG visible) {
  const LONG start = members.m_ID;
  std::string range = "[ID] >= " + std::to_string(start);
  if (members.FindNext("[Level] <= " + std::to_string(members.m_Level))) {
    range += " AND [ID] < " + std::to_string(members.m_ID);
  }
  database.Execute("UPDATE " + BracketedTableName(ResourceTable::kStructure, resource) +
                       " SET [Visible] = " + std::to_string(visible) + " WHERE " + range,
                   tf::dao::dbFailOnError);
}

HRESULT ReadDefaultConnection(tf::dao::Database& database, const CursorElement& element, PropertyValue& value,
                              FailureRecord* failures) {
  CConnectionRecordSet rows(&database);
  rows.Open("Select * FROM " + BracketedTableName(ResourceTable::kConnection, element.ResourceId()) +
                " WHERE [Default Connection] = 'True'",
            true);
  if (rows.IsEOF()) {
    if (failures != nullptr)
      failures->NoteCause("the resource '" + element.ResourceId() + "' has no default connection");
    return E_FAIL;
  }
  value.text = rows.m_Connection;
  return S_OK;
}

// At the root (depth 0) and at a resource (depth 1) no row holds the value.
HRESULT ReadAboveSymbols(const ElementAccess& access, const CursorElement& element, ElementProperty property,
                         PropertyValue& value) {
  switch (property) {
    case ElementProperty::kVisible:
      value.number = ITEM_VISIBLE;
      return S_OK;
    case ElementProperty::kAccessRights:
      value.number = ACCESS_BOTH;
      return S_OK;
    case ElementProperty::kAddress:
      value.text.clear();
      return S_OK;
    case ElementProperty::kConnection:
      break;
  }
  if (element.Depth() == 0) return E_WRONGLEVEL;
  if (access.database == nullptr) return E_NOTAGFILEOPEN;
  tf::dao::OperationScope scope(access.database);
  const HRESULT status = ReadDefaultConnection(*access.database, element, value, access.failures);
  scope.Commit();
  return status;
}

void NoteMissing(FailureRecord* failures, const CursorElement& element, bool symbol) {
  if (failures == nullptr) return;
  failures->NoteCause(symbol
                          ? "the resource '" + element.ResourceId() + "' has no symbol '" + element.SymbolName() + "'"
                          : "the symbol '" + element.SymbolName() + "' has no such member");
}

// The element's rows: the symbol's Tag List row in `symbol`, and, when
// `member_found`, the element's Structure row in `members`. E_FAIL (noted)
// when the symbol or, below it, the member does not exist.
HRESULT FindElementRows(const ElementAccess& access, const CursorElement& element, CTagListRecordSet& symbol,
                        CStructureRecordSet& members, bool& member_found) {
  if (!element.FindSymbolRow(symbol)) {
    NoteMissing(access.failures, element, true);
    return E_FAIL;
  }
  // Only a block symbol has members.
  if (element.Depth() > 2 && symbol.m_BlockType.empty()) {
    NoteMissing(access.failures, element, false);
    return E_FAIL;
  }
  member_found = element.FindStructureRow(members);
  if (!member_found && element.Depth() > 2) {
    NoteMissing(access.failures, element, false);
    return E_FAIL;
  }
  return S_OK;
}

// The Vext Path check of an Address write: E_FAIL for a symbolic resource
// and for one that has no Resource row.
HRESULT CheckAddressable(tf::dao::Database& database, const CursorElement& element, FailureRecord* failures) {
  CResourceRecordSet rows(&database);
  rows.Open("Select * FROM " + store::Bracketed(store::kResourceTableName) + " WHERE [Resource ID] = '" +
                QuoteSqlText(element.ResourceId()) + "'",
            true);
  if (rows.IsEOF()) {
    if (failures != nullptr) failures->NoteCause("there is no resource '" + element.ResourceId() + "'");
    return E_FAIL;
  }
  // Exactly, not as the engine compares texts.
  if (rows.m_VextPath == kSymbolicVextPath) {
    if (failures != nullptr) {
      failures->NoteCause("the resource '" + element.ResourceId() + "' is symbolic: its addresses are not set here");
    }
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT ReadElementProperty(const ElementAccess& access, ElementProperty property, PropertyValue& value) noexcept {
  try {
    CursorElement element;
    HRESULT status = CursorElement::Split(access.cursor, element);
    if (FAILED(status)) return status;
    if (element.Depth() < 2) return ReadAboveSymbols(access, element, property, value);
    if (access.database == nullptr) return E_NOTAGFILEOPEN;
    tf::dao::OperationScope scope(access.database);
    CTagListRecordSet symbol(access.database);
    CStructureRecordSet members(access.database);
    bool member_found = false;
    status = FindElementRows(access, element, symbol, members, member_found);
    if (FAILED(status)) return status;
    // A block symbol reads from its level-1 row.
    if (member_found) {
      Load(members, property, value);
    } else {
      Load(symbol, property, value);
    }
    symbol.Close();
    members.Close();
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtFailureStatus(access.failures);
  }
}

HRESULT WriteElementProperty(const ElementAccess& access, ElementProperty property,
                             const PropertyValue& value) noexcept {
  try {
    if (!AcceptedValue(property, value)) {
      if (access.failures != nullptr) {
        access.failures->NoteCause("the value " + std::to_string(value.number) + " is none the property takes");
      }
      return E_INVALIDARG;
    }
    CursorElement element;
    HRESULT status = CursorElement::Split(access.cursor, element);
    if (FAILED(status)) return status;
    if (element.Depth() < 2) return property == ElementProperty::kAddress ? E_WRONGLEVEL : S_OK;
    if (access.database == nullptr) return E_NOTAGFILEOPEN;
    tf::dao::Database& database = *access.database;
    tf::dao::OperationScope scope(&database);
    {
      // The Tag List row and the Structure rows land together or not at all;
      // the lock is taken before anything is read. Leaving without Commit
      // puts everything back.
      tf::dao::WriteTransaction write(database, access.lock_wait);
      if (property == ElementProperty::kAddress) {
        status = CheckAddressable(database, element, access.failures);
        if (FAILED(status)) return status;
      }
      CTagListRecordSet symbol(&database);
      CStructureRecordSet members(&database);
      bool member_found = false;
      status = FindElementRows(access, element, symbol, members, member_found);
      if (FAILED(status)) return status;
      if (element.Depth() == 2) Store(symbol, property, value);
      if (member_found) {
        if (property == ElementProperty::kVisible) {
          StoreVisibleSubtree(database, members, element.ResourceId(), value.number);
        } else {
          Store(members, property, value);
        }
      }
      symbol.Close();
      members.Close();
      write.Commit();
    }
    scope.Commit();
    return S_OK;
  } catch (...) {
    return CaughtFailureStatus(access.failures);
  }
}

}  // namespace tfs
