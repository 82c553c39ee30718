// INSInfo2: the host's name-space interface. A symbol source implements it to
// let the host resolve, browse and describe the element names of its items.
#pragma once

#include "tfplatform/com/dispatch.h"
#include "tfplatform/exports.h"
#include "tfplatform/host/ns_browse.h"
#include "tfplatform/host/ns_status.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
// FullName arguments: 0 means the names are relative to the current position,
// any other value that they are full element names. ID arguments are reserved
// and not read. The array arguments are variants holding one-dimensional
// arrays; each output array has one element per input element.
struct INSInfo2 : IDispatch {
  // Ordering: NSOrderingFlags bits. SpecType and AttributeID are reserved.
  STDMETHOD(GetNSEntries)
  (BSTR Filter, LONG Ordering, VARIANT SpecType, LONG AttributeID, INSEntries** pBrowseObject) = 0;
  // Direction: an NSBrowseDirection value.
  STDMETHOD(ChangePos)(BSTR ElementName, VARIANT ID, LONG Direction) = 0;
  STDMETHOD(GetPos)(BSTR ElementName, VARIANT ID, BSTR* FullPath) = 0;
  // ElementNames: array of texts. Servers, RuntimeNames: arrays of texts;
  // Errors: array of 32-bit codes (0 or E_NOSUCHITEM).
  STDMETHOD(LookupVar)
  (VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* Servers, VARIANT* RuntimeNames, VARIANT* Errors) = 0;
  // AttributeIDs: array of 32-bit identifiers. Attributes: array of variants;
  // Errors: array of 32-bit codes, both with the bounds of AttributeIDs.
  STDMETHOD(GetDescription)
  (BSTR ElementName, VARIANT ID, LONG FullName, VARIANT AttributeIDs, VARIANT* Attributes, VARIANT* Errors) = 0;
  // AttributeIDs, VarTypes: arrays of 32-bit integers; Texts: array of texts.
  STDMETHOD(QueryAttributeIDs)
  (BSTR ElementName, VARIANT ID, LONG FullName, VARIANT* AttributeIDs, VARIANT* VarTypes, VARIANT* Texts) = 0;
  STDMETHOD(GetRuntimeName)
  (VARIANT ElementNames, VARIANT ID, LONG FullName, VARIANT* RuntimeNames, VARIANT* Errors) = 0;
  // Reserved is not read.
  STDMETHOD(GetElementName)(VARIANT RuntimeNames, VARIANT* ElementNames, LONG Reserved, VARIANT* Errors) = 0;
  // Registers a client to be told when the name space changes. pCallback is
  // the client's change-callback interface (a dual interface whose first
  // operation after the dispatch operations is the notification; the module
  // declares it as ITFDataChangeSink); pDispatchCallback is used when
  // pCallback is null. At least one must be given. Reserved is not read.
  STDMETHOD(AdviseDataChange)(LONG Reserved, IUnknown* pCallback, IDispatch* pDispatchCallback, DWORD* pdwCookie) = 0;
  STDMETHOD(UnadviseDataChange)(DWORD dwCookie) = 0;

 protected:
  ~INSInfo2() = default;
};
TF_DECLARE_INTERFACE_ID(INSInfo2, "C026BF27-4F2A-4D4D-9DC6-04DC7DE91884")
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
