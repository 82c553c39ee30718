// The tree-editing faces of the server object. Both work at one tree cursor,
// kept apart from the name-space position of INSInfo2; the operations that
// IUpdate and IUpdate2 share by name and signature are the same operations.
// IUpdate2 does not extend IUpdate: it is a table of its own.
#pragma once

#include "tfplatform/com/dispatch.h"
#include "tfplatform/host/ns_browse.h"
#include "tfserver/constants.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
// Ordering takes NSOrderingFlags bits and Direction an NSBrowseDirection
// value; both are LONG as in INSInfo2. SpecType, AttributeID and ID are not
// read. Name, Address and Connection of the mutations are plain texts;
// DatabaseName is a file path.
struct IUpdate : IDispatch {
  STDMETHOD(GetEntries)(BSTR Filter, LONG Ordering, VARIANT SpecType, LONG AttributeID, INSEntries** pBrowseObject) = 0;
  STDMETHOD(ChangePos)(BSTR ElementName, VARIANT ID, LONG Direction) = 0;
  STDMETHOD(GetPos)(BSTR ElementName, VARIANT ID, BSTR* FullPath) = 0;
  STDMETHOD(get_Visible)(VisibleConstants* pVal) = 0;
  STDMETHOD(put_Visible)(VisibleConstants newVal) = 0;
  STDMETHOD(get_Connection)(BSTR* pVal) = 0;
  STDMETHOD(put_Connection)(BSTR newVal) = 0;
  // Connections receives an array of texts, lower bound 0.
  STDMETHOD(GetConnections)(VARIANT* Connections) = 0;
  // Size: VARIANT_TRUE also writes a copy under DatabaseName itself.
  STDMETHOD(CreateDatabase)(BSTR DatabaseName, VARIANT_BOOL Size) = 0;
  STDMETHOD(AddNewBlock)(BSTR Name) = 0;
  STDMETHOD(AddNewSymbol)(BSTR Name, BSTR Address, BSTR Connection, AccessConstants Access) = 0;
  STDMETHOD(Delete)(BSTR Name) = 0;
  STDMETHOD(get_AccessRights)(AccessConstants* pVal) = 0;
  STDMETHOD(put_AccessRights)(AccessConstants newVal) = 0;
  STDMETHOD(get_Address)(BSTR* pVal) = 0;
  STDMETHOD(put_Address)(BSTR newVal) = 0;

 protected:
  ~IUpdate() = default;
};
TF_DECLARE_INTERFACE_ID(IUpdate, "817908E4-F282-4CCF-83C2-0F2637C3F38C")

// GetProperties and PutProperties: FullName 0 names the element relative to
// the tree cursor, else ElementName is a full element name. AttributeIDs: a
// variant holding an array of 32-bit AttributeIdConstants values; Attributes:
// an array of variants with the same bounds; Errors: an array of 32-bit
// AttributeErrorConstants values with those bounds.
struct IUpdate2 : IDispatch {
  STDMETHOD(GetEntries)(BSTR Filter, LONG Ordering, VARIANT SpecType, LONG AttributeID, INSEntries** pBrowseObject) = 0;
  STDMETHOD(ChangePos)(BSTR ElementName, VARIANT ID, LONG Direction) = 0;
  STDMETHOD(GetPos)(BSTR ElementName, VARIANT ID, BSTR* FullPath) = 0;
  STDMETHOD(GetProperties)
  (BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs, VARIANT* Attributes, VARIANT* Errors) = 0;
  STDMETHOD(PutProperties)
  (BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs, VARIANT Attributes, VARIANT* Errors) = 0;
  STDMETHOD(GetConnections)(VARIANT* Connections) = 0;
  STDMETHOD(CreateDatabase)(BSTR DatabaseName, VARIANT_BOOL Size) = 0;
  STDMETHOD(AddNewBlock)(BSTR Name) = 0;
  STDMETHOD(AddNewSymbol)(BSTR Name, BSTR Address, BSTR Connection, AccessConstants Access) = 0;
  STDMETHOD(Delete)(BSTR Name) = 0;
  // The update cycle: clear every Updated flag, sweep one resource's rows
  // that stayed unflagged, regenerate the Lookup Table.
  STDMETHOD(ClearUpdateFlags)() = 0;
  STDMETHOD(DeleteRelicts)(BSTR sResource) = 0;
  STDMETHOD(CreateLookUpTable)() = 0;

 protected:
  ~IUpdate2() = default;
};
TF_DECLARE_INTERFACE_ID(IUpdate2, "2917ACE3-041C-4B2A-99BB-87418BBD9D53")
// NOLINTEND(readability-identifier-naming)
