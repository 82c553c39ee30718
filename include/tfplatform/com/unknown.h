// IUnknown: the base of every interface. Interfaces are abstract structs with
// their operations in slot order and no virtual destructor, so the table of
// operations is laid out in exactly that order.
#pragma once

#include "tfplatform/com/guid.h"
#include "tfplatform/com/status.h"

// Exported from libtfplatform.so, which hides everything else. Only while
// building it: for other code the pragma would make GCC mark the inline
// constants unique, which keeps a module that includes them from unloading.
#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility push(default)
#endif

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;

  // Typed convenience over QueryInterface.
  template <typename Interface>
  HRESULT QueryInterface(Interface** out) {
    return QueryInterface(tf::IidOf<Interface>(), reinterpret_cast<void**>(out));
  }

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

TF_DECLARE_INTERFACE_ID(IUnknown, "00000000-0000-0000-C000-000000000046")
// NOLINTEND(readability-identifier-naming)

#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility pop
#endif
