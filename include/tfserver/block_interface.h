// ITFInterface2: one container of a block's member tree, the block's own
// interface or a structured member made by AddStruct.
#pragma once

#include "tfplatform/com/dispatch.h"
#include "tfserver/constants.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFBlock2;

// lLevel is the member's depth (2 for a direct member of the block); lOffset
// is its bit offset inside its parent. varsaDimensions is optional: empty,
// missing (VT_ERROR with DISP_E_PARAMNOTFOUND) or a variant holding, directly
// or by reference, a two-dimensional array of 32-bit integers with one row of
// (low, high) per array dimension. bstrConnection of AddTerminal is optional
// too; a client that leaves it out passes a null or empty text.
struct ITFInterface2 : IDispatch {
  STDMETHOD(get_Block)(ITFBlock2** pVal) = 0;
  // Null for the root container.
  STDMETHOD(get_Parent)(ITFInterface2** pVal) = 0;
  STDMETHOD(get_TimeStamp)(DATE* pVal) = 0;
  STDMETHOD(put_TimeStamp)(DATE newVal) = 0;
  STDMETHOD(AddTerminal)
  (BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize, DataTypeConstants lDataType, BSTR bstrConnection,
   VARIANT varsaDimensions) = 0;
  STDMETHOD(AddBlock)
  (BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize, BSTR bstrTypeName, VARIANT varsaDimensions) = 0;
  STDMETHOD(AddStruct)
  (BSTR bstrElementName, LONG lLevel, LONG lOffset, LONG lSize, BSTR bstrTypeName, BSTR bstrConnection,
   VARIANT varsaDimensions, ITFInterface2** ppStructElement) = 0;
  // ElementName is a full element name. AttribubteIDs: a variant holding an
  // array of 32-bit AttributeIdConstants values; Attributes: a variant holding
  // an array of variants with the same bounds. Errors receives an array of
  // 32-bit AttributeErrorConstants values with the bounds of AttribubteIDs.
  STDMETHOD(InsertSymbol)(BSTR ElementName, VARIANT AttribubteIDs, VARIANT Attributes, VARIANT* Errors) = 0;

 protected:
  ~ITFInterface2() = default;
};
TF_DECLARE_INTERFACE_ID(ITFInterface2, "B2472EC1-1E03-48F4-B00A-E599D9CEB410")
// NOLINTEND(readability-identifier-naming)
