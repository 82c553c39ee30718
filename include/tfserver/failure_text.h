// ITFLastFailure: why the last failed call on a server object failed. The
// module posts no error objects: a call tells its failure by its status code
// alone, and this face adds the reason in words for engineers and hosts.
#pragma once

#include "tfplatform/com/dispatch.h"

// NOLINTBEGIN(readability-identifier-naming): the interfaces' documented names
struct ITFLastFailure : IDispatch {
  // S_OK and one line naming the cause of the last call on this server
  // object that returned a failure, with the operation and its status code
  // ("Open failed (0xC0040212): Could not find file '/data/a.ssd'."); for
  // a database error the cause is the engine's own message. S_FALSE and an
  // empty text when no call has failed since the object was made. A call
  // that succeeds leaves the text as it is, so the text can be read after
  // any number of later successful calls. Reading it (and QueryInterface)
  // never changes it. E_POINTER for a null pVal, E_OUTOFMEMORY when the text
  // cannot be allocated.
  STDMETHOD(get_LastFailureText)(BSTR* pVal) = 0;

 protected:
  ~ITFLastFailure() = default;
};
TF_DECLARE_INTERFACE_ID(ITFLastFailure, "7D62D60A-40B8-4B13-9F2D-D09E601DA02F")

// The dispatch identifier of LastFailureText, as GetIDsOfNames answers it.
constexpr DISPID DISPID_TFLASTFAILURETEXT = 1;
// NOLINTEND(readability-identifier-naming)
