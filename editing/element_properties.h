// The four properties of the element the tree cursor stands on (Visible,
// Connection, AccessRights, Address), read from and written to the rows that
// hold the element: its symbol's Tag List row, and the element's Structure
// row when its tree has one.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "session/failure_record.h"
#include "tfplatform/com/types.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/lock_wait.h"

namespace tfs {

enum class ElementProperty { kVisible, kConnection, kAccessRights, kAddress };

// Visible and AccessRights are numbers, Connection and Address texts.
struct PropertyValue {
  LONG number = 0;
  std::string text;
};

struct ElementAccess {
  tf::dao::Database* database = nullptr;  // null: no tag file open
  std::string_view cursor;                // the tree cursor's text
  FailureRecord* failures = nullptr;      // where a failure notes its cause; may be null
  std::chrono::milliseconds lock_wait = tf::dao::StandardLockWait();
};

// Reads `property` of the cursor's element into `value`.
//   Root: Visible 2, AccessRights 3, Address empty, Connection E_WRONGLEVEL.
//   Resource: the same, but Connection is the resource's default connection
//   (E_FAIL when it has none).
//   Symbol: its level-1 Structure row when it has one, else its Tag List row.
//   Member: its Structure row inside the symbol's own tree.
// E_INVALIDITEMLEXICAL for a cursor that cannot be split, E_FAIL for a symbol
// or member that does not exist, E_NOTAGFILEOPEN below a resource without an
// open tag file, the engine's status code for a database error,
// E_OUTOFMEMORY. Never throws.
HRESULT ReadElementProperty(const ElementAccess& access, ElementProperty property, PropertyValue& value) noexcept;

// Writes `property` of the cursor's element: at a symbol its Tag List row and
// its level-1 Structure row when it has one, at a member its Structure row;
// Visible also every row of the subtree below. All rows land or none. At the
// root and at a resource nothing changes (S_OK), but Address is refused with
// E_WRONGLEVEL. E_INVALIDARG for a Visible other than 1 or 2 or an
// AccessRights other than 1, 2 or 3; E_FAIL for an Address at a resource
// whose Vext Path is "<Symbolic>" (its addresses are not set here) and for a
// symbol or member that does not exist; the other failures as the read.
// Never throws.
HRESULT WriteElementProperty(const ElementAccess& access, ElementProperty property,
                             const PropertyValue& value) noexcept;

}  // namespace tfs
