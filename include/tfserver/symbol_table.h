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
// keeps the low 8 bits. Symbol names are keys without regard to case (ASCII
// letters): a name that differs from an existing one only in case is a
// duplicate, and every operation finds a symbol in any case. A text longer
// than its column (Symbol Name, Address and Block Type 255 characters,
// Connection 100) fails with E_DATABASEERROR and writes nothing. A date that
// is not finite or lies outside 1 January 100 .. 31 December 9999 is refused
// with E_INVALIDARG before anything is written. Adding and updating a symbol
// mark its row as written in the current update cycle (Updated = 1).
struct ITFSymbolTable2 : IDispatch {
  // Not provided: *ppEnum is set to null.
  STDMETHOD(_NewEnum)(IUnknown** ppEnum) = 0;
  STDMETHOD(get_Resource)(ITFResource2** pVal) = 0;
  // The address and the block type lose their white space at both ends and
  // every blank inside; the address then takes the name space's area letters
  // at its start (I to E, Q to A, PQ to PA, PI to PE, capitals only). EUHi
  // and EULo are 0.0. A name that exists fails with E_DATABASEERROR.
  STDMETHOD(AddSymbol)
  (BSTR bstrTagName, BSTR bstrAddress, LONG lDataType, BSTR bstrBlockType, DATE dateTimeStamp, LONG lSource,
   BSTR bstrConnection, LONG lVisible, LONG lAccess) = 0;
  // A null text, a null date pointer or a 0 number leaves its column unchanged;
  // texts are stored as given.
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
// values (or of variants holding integers, as script engines pass them);
// Attributes: a variant holding an array of variants with the same bounds,
// element i of one pairing with element i of the other. Anything else fails
// with E_INVALIDARG and writes nothing. A value of another type than its
// identifier's (32-bit integer, date, double or text) is converted as
// VariantChangeType converts it (a number in a text is read, a double is
// rounded to an integer); a value that does not convert (null, an object, an
// array, a number out of range) fails with E_INVALIDARG and writes nothing.
// Identifiers that name no Tag List column are ignored by add and update
// and give an empty element on read. Add writes the columns not named at
// their zero (empty text, 0, the date zero); update leaves a column unchanged
// for a null text or an integer 0.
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
