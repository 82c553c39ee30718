// The connections over which a resource is reached: the connections
// collection and the connection object. Default holds "True" or "False".
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFConnection;
struct ITFResource2;

// Dispatch identifiers here are 1 to 5 in slot order: Item and _NewEnum do
// not carry the usual value and enumerator identifiers.
struct ITFConnections : IDispatch {
  STDMETHOD(Add)(BSTR bstrConnection, ITFConnection** ppConnection) = 0;
  STDMETHOD(get_Count)(LONG* pVal) = 0;
  // varIndexOrName: a 16- or 32-bit integer counting from 1, or a name.
  STDMETHOD(get_Item)(VARIANT varIndexOrName, ITFConnection** pVal) = 0;
  // An IEnumVARIANT over the connection objects, through its IUnknown.
  STDMETHOD(_NewEnum)(IUnknown** ppEnum) = 0;
  STDMETHOD(get_DefaultConnection)(ITFConnection** pVal) = 0;

 protected:
  ~ITFConnections() = default;
};
TF_DECLARE_INTERFACE_ID(ITFConnections, "2C504919-4371-44EB-B22B-3FEC865A4672")

// Dispatch identifiers: Default 1, Connection 2, Delete 3, Resource 5.
struct ITFConnection : IDispatch {
  STDMETHOD(get_Default)(BSTR* pVal) = 0;
  // newVal names the connection that becomes the default.
  STDMETHOD(put_Default)(BSTR newVal) = 0;
  STDMETHOD(get_Connection)(BSTR* pVal) = 0;
  STDMETHOD(Delete)() = 0;
  STDMETHOD(get_Resource)(ITFResource2** pVal) = 0;

 protected:
  ~ITFConnection() = default;
};
TF_DECLARE_INTERFACE_ID(ITFConnection, "2A21B1F1-873A-43E4-8BC6-9D913A4AD2FE")
// NOLINTEND(readability-identifier-naming)
