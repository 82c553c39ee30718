// ITFDataChangeSink: the callback interface that a client passes to
// INSInfo2::AdviseDataChange to be told that the tag file changed and the
// name space should be read again. A client that passes only a dispatch
// callback is called by the name "OnDataChanged" instead, with two
// arguments: the module's base name as a text and an empty variant by
// reference.
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFDataChangeSink : IDispatch {
  // The server passes three empty variants and does not look at the result.
  STDMETHOD(OnDataChanged)(VARIANT varSource, VARIANT varItems, VARIANT varReserved) = 0;

 protected:
  ~ITFDataChangeSink() = default;
};
TF_DECLARE_INTERFACE_ID(ITFDataChangeSink, "A2576A24-D51C-4990-9A2B-FB92ADBF0D6D")
// NOLINTEND(readability-identifier-naming)
