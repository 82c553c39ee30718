// Browsing the host's name space: the ordering flags and directions that the
// browse operations take, and INSEntries, the collection of browse entries
// that a listing hands back.
#pragma once

#include "tfplatform/com/dispatch.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
// Bits of the Ordering argument of a listing. Parameters are typed LONG
// because callers combine the bits.
enum NSOrderingFlags : LONG {
  NS_ORDER_PLAIN_NAMES = 0x1,       // entry names are plain element names, else full element names
  NS_ORDER_BRANCHES = 0x10,         // list branches (containers)
  NS_ORDER_LEAVES = 0x20,           // list leaves (items)
  NS_ORDER_HOST_OPTION1 = 0x10000,  // accepted; no effect on the list
  NS_ORDER_HOST_OPTION2 = 0x20000,  // accepted; no effect on the list
  // Every bit a listing accepts; any other bit makes it fail with E_NOTIMPL.
  NS_ORDER_KNOWN_BITS = 0x30031,
};

// The Direction argument of ChangePos.
enum NSBrowseDirection : LONG {
  NS_BROWSE_TO = 0,    // set the position to the given element name
  NS_BROWSE_DOWN = 1,  // move down into the given child
  NS_BROWSE_UP = 2,    // move to the parent
};

// A filled, read-only list of browse entries. Each entry is a variant holding
// a one-dimensional array of variants with lower bound 1.
struct INSEntries : IDispatch {
  STDMETHOD(get_Count)(LONG* pVal) = 0;
  // lIndex counts from 1; the entry is handed out as a copy.
  STDMETHOD(get_Item)(LONG lIndex, VARIANT* pVal) = 0;
  // An IEnumVARIANT over the entries, through its IUnknown.
  STDMETHOD(_NewEnum)(IUnknown** ppEnum) = 0;
  // Editing operations of the host's collection; a listing answers E_NOTIMPL.
  STDMETHOD(Add)(VARIANT varEntry) = 0;
  STDMETHOD(Remove)(LONG lIndex) = 0;
  STDMETHOD(Sort)(LONG lOrdering) = 0;

 protected:
  ~INSEntries() = default;
};
TF_DECLARE_INTERFACE_ID(INSEntries, "D783566B-C49E-4583-B2E6-2F61D33B66AF")
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
