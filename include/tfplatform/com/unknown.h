// IUnknown: the base of every interface. Interfaces are abstract structs with
// their operations in slot order and no virtual destructor, so the table of
// operations is laid out in exactly that order.
#pragma once

#include "tfplatform/com/guid.h"
#include "tfplatform/com/status.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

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

TFPLATFORM_EXPORTS_END
