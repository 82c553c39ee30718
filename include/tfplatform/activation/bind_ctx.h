// Bind contexts: what one moniker binding operation carries along, namely its
// options, the objects bound on the way (held until the context goes) and
// objects registered under text keys.
#pragma once

#include "tfplatform/com/unknown.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
// Bind options. A new bind context holds grfFlags 0, grfMode STGM_READWRITE and
// no deadline (0).
struct BIND_OPTS {
  DWORD cbStruct;             // bytes of the structure, sizeof(BIND_OPTS) (16)
  DWORD grfFlags;             // BIND_FLAGS
  DWORD grfMode;              // STGM_ access and sharing modes for the objects bound
  DWORD dwTickCountDeadline;  // milliseconds tick count to finish by; 0 for none
};
using LPBIND_OPTS = BIND_OPTS*;
static_assert(sizeof(BIND_OPTS) == 16);

enum BIND_FLAGS : DWORD {
  BIND_MAYBOTHERUSER = 1,
  BIND_JUSTTESTEXISTENCE = 2,
};

// Not offered by our platform: the running object table and text enumerators.
struct IRunningObjectTable;
TF_DECLARE_INTERFACE_ID(IRunningObjectTable, "00000010-0000-0000-C000-000000000046")
struct IEnumString;
TF_DECLARE_INTERFACE_ID(IEnumString, "00000101-0000-0000-C000-000000000046")

struct IBindCtx : IUnknown {
  // Holds a reference on punk until ReleaseBoundObjects or the context's end.
  STDMETHOD(RegisterObjectBound)(IUnknown* punk) = 0;
  // MK_E_NOTBOUND when punk is not held.
  STDMETHOD(RevokeObjectBound)(IUnknown* punk) = 0;
  STDMETHOD(ReleaseBoundObjects)() = 0;
  STDMETHOD(SetBindOptions)(BIND_OPTS* pbindopts) = 0;
  STDMETHOD(GetBindOptions)(BIND_OPTS* pbindopts) = 0;
  STDMETHOD(GetRunningObjectTable)(IRunningObjectTable** pprot) = 0;
  STDMETHOD(RegisterObjectParam)(LPOLESTR pszKey, IUnknown* punk) = 0;
  // E_FAIL when nothing is registered under pszKey.
  STDMETHOD(GetObjectParam)(LPOLESTR pszKey, IUnknown** ppunk) = 0;
  STDMETHOD(EnumObjectParam)(IEnumString** ppenum) = 0;
  STDMETHOD(RevokeObjectParam)(LPOLESTR pszKey) = 0;

 protected:
  ~IBindCtx() = default;
};
using LPBC = IBindCtx*;
using LPBINDCTX = IBindCtx*;
TF_DECLARE_INTERFACE_ID(IBindCtx, "0000000E-0000-0000-C000-000000000046")

extern "C" {
// reserved must be 0.
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** ppbc);
}
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
