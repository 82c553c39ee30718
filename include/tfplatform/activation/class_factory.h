// IClassFactory: the class object of a component class, which makes its
// instances.
#pragma once

#include "tfplatform/com/unknown.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct IClassFactory : IUnknown {
  // A new instance queried for riid. With an outer object the instance is
  // aggregated, and then riid must be IUnknown (else CLASS_E_NOAGGREGATION).
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  // TRUE keeps the class's module loaded, FALSE undoes one such lock.
  STDMETHOD(LockServer)(BOOL fLock) = 0;

 protected:
  ~IClassFactory() = default;
};
using LPCLASSFACTORY = IClassFactory*;
TF_DECLARE_INTERFACE_ID(IClassFactory, "00000001-0000-0000-C000-000000000046")
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
