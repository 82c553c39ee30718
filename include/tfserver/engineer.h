// ITFEngineer2: the root of the engineering object model, a face of the
// server object.
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFEngineer2 : IDispatch {
  // The tag-file path as stored (upper case).
  STDMETHOD(get_TagFile)(BSTR* pVal) = 0;
  STDMETHOD(put_TagFile)(BSTR newVal) = 0;
  // The resources collection's automation face (ITFResources2).
  STDMETHOD(get_Resources)(IDispatch** pVal) = 0;
  STDMETHOD(Open)() = 0;
  STDMETHOD(Create)() = 0;
  STDMETHOD(Close)() = 0;

 protected:
  ~ITFEngineer2() = default;
};
TF_DECLARE_INTERFACE_ID(ITFEngineer2, "8C292D17-AC79-443C-8495-8563141026AE")
// NOLINTEND(readability-identifier-naming)
