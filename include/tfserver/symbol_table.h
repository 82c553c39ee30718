// The symbol table of a resource (its Tag List table), with typed arguments
// (ITFSymbolTable2) and with parallel arrays of attribute identifiers and
// values (ITFSymbolTable3). Both are faces of one object; the operations of
// the same name and signature are the same operations.
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFResource2;

// lDataType, lSource, lVisible and lAccess take DataTypeConstants,
// SourceConstants, VisibleConstants and AccessConstants values; a byte column
// keeps the low 8 bits.
struct ITFSymbolTable2 : IDispatch {
  // Not provided: *ppEnum is set to null.
  STDMETHOD(_NewEnum)(IUnknown** ppEnum) = 0;
  STDMETHOD(get_Resource)(ITFResource2** pVal) = 0;
  STDMETHOD(AddSymbol)
  (BSTR bstrTagName, BSTR bstrAddress, LONG lDataType, BSTR bstrBlockType, DATE dateTimeStamp, LONG lSource,
   BSTR bstrConnection, LONG lVisible, LONG lAccess) = 0;
  // A null text, a null date pointer or a 0 number leaves its column unchanged.
  STDMETHOD(UpdateSymbol)
  (BSTR bstrTagName, BSTR bstrAddress, LONG lDataType, BSTR bstrBlockType, DATE* pdateTimeStamp, LONG lSource,
   BSTR bstrConnection, LONG lVisible, LONG lAccess) = 0;
  // bstrConnection is an out-parameter despite its name.
  STDMETHOD(GetSymbol)
  (BSTR bstrTagName, BSTR* pbstrAddress, LONG* plDataType, BSTR* pbstrBlockType, DATE* pdateTimeStamp, LONG* plSource,
   BSTR* bstrConnection, LONG* plVisible, LONG* plAccess) = 0;
  STDMETHOD(DeleteSymbol)(BSTR bstrTagName) = 0;
  STDMETHOD(GetTimeStamp)(BSTR bstrTagName, DATE* pdateTimeStamp) = 0;
  // Deletes the mapped symbols whose time stamp differs, to the second, from
  // dateDeleteDifferentFrom.
  STDMETHOD(DeleteRelicts)(DATE dateDeleteDifferentFrom) = 0;

 protected:
  ~ITFSymbolTable2() = default;
};
TF_DECLARE_INTERFACE_ID(ITFSymbolTable2, "BDC3B458-8768-4EEA-BE94-50068B9EA872")

// AttributeIDs: a variant holding an array of 32-bit AttributeIdConstants
// values; Attributes: a variant holding an array of variants with the same
// bounds, element i of one pairing with element i of the other.
struct ITFSymbolTable3 : IDispatch {
  STDMETHOD(_NewEnum)(IUnknown** ppEnum) = 0;
  STDMETHOD(get_Resource)(ITFResource2** pVal) = 0;
  STDMETHOD(AddSymbol)(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT Attributes) = 0;
  STDMETHOD(UpdateSymbol)(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT Attributes) = 0;
  STDMETHOD(GetSymbol)(BSTR bstrTagName, VARIANT AttributeIDs, VARIANT* Attributes) = 0;
  STDMETHOD(DeleteSymbol)(BSTR bstrTagName) = 0;
  STDMETHOD(GetTimeStamp)(BSTR bstrTagName, DATE* pdateTimeStamp) = 0;
  STDMETHOD(DeleteRelicts)(DATE dateDeleteDifferentFrom) = 0;

 protected:
  ~ITFSymbolTable3() = default;
};
TF_DECLARE_INTERFACE_ID(ITFSymbolTable3, "171899E6-15A8-4497-93E8-0F043E83A315")
// NOLINTEND(readability-identifier-naming)
