// The data blocks of a resource: the blocks collection and the block object.
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFBlock2;
struct ITFInterface2;
struct ITFResource2;

struct ITFBlocks2 : IDispatch {
  // An IEnumVARIANT over the block objects, through its IUnknown.
  STDMETHOD(_NewEnum)(IUnknown** ppEnum) = 0;
  // varIndexOrName: a 16- or 32-bit integer counting from 1, or a block type.
  STDMETHOD(get_Item)(VARIANT varIndexOrName, ITFBlock2** pVal) = 0;
  STDMETHOD(get_Count)(LONG* pVal) = 0;
  STDMETHOD(Add)(BSTR bstrBlockType, DATE dateTimeStamp, BSTR bstrTagName, LONG lSize, ITFBlock2** ppBlock) = 0;

 protected:
  ~ITFBlocks2() = default;
};
TF_DECLARE_INTERFACE_ID(ITFBlocks2, "8DEB5A1E-0646-453D-A911-9F4D7B1E8DC1")

struct ITFBlock2 : IDispatch {
  STDMETHOD(get_BlockType)(BSTR* pVal) = 0;
  STDMETHOD(get_TimeStamp)(DATE* pVal) = 0;
  STDMETHOD(put_TimeStamp)(DATE newVal) = 0;
  STDMETHOD(get_TagName)(BSTR* pVal) = 0;
  STDMETHOD(put_TagName)(BSTR newVal) = 0;
  STDMETHOD(get_Size)(LONG* pVal) = 0;
  STDMETHOD(put_Size)(LONG newVal) = 0;
  // The block's root container.
  STDMETHOD(get_Interface)(ITFInterface2** pVal) = 0;
  STDMETHOD(get_Resource)(ITFResource2** pVal) = 0;
  STDMETHOD(Delete)() = 0;
  // A null date pointer or a null text leaves its column unchanged; a
  // negative lSize leaves the size unchanged.
  STDMETHOD(Update)(DATE* pdateTimeStamp, BSTR bstrTagName, LONG lSize) = 0;

 protected:
  ~ITFBlock2() = default;
};
TF_DECLARE_INTERFACE_ID(ITFBlock2, "29C116F7-382B-4C8D-ABFE-991FD9D411AB")
// NOLINTEND(readability-identifier-naming)
