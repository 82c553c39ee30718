// Objects that parse display names and containers of named items:
// IParseDisplayName, IOleContainer and IOleItemContainer. An item moniker
// binds by asking the object to its left for IOleItemContainer::GetObject.
#pragma once

#include "tfplatform/activation/moniker.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct IEnumUnknown;  // not offered by our platform
TF_DECLARE_INTERFACE_ID(IEnumUnknown, "00000100-0000-0000-C000-000000000046")

// Which objects IOleContainer::EnumObjects lists.
enum OLECONTF : DWORD {
  OLECONTF_EMBEDDINGS = 1,
  OLECONTF_LINKS = 2,
  OLECONTF_OTHERS = 4,
  OLECONTF_ONLYUSER = 8,
  OLECONTF_ONLYIFRUNNING = 16,
};

struct IParseDisplayName : IUnknown {
  // Parses the start of pszDisplayName into a moniker relative to this object;
  // *pchEaten is the number of characters parsed.
  STDMETHOD(ParseDisplayName)(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten, IMoniker** ppmkOut) = 0;

 protected:
  ~IParseDisplayName() = default;
};
TF_DECLARE_INTERFACE_ID(IParseDisplayName, "0000011A-0000-0000-C000-000000000046")

struct IOleContainer : IParseDisplayName {
  STDMETHOD(EnumObjects)(DWORD grfFlags, IEnumUnknown** ppenum) = 0;
  STDMETHOD(LockContainer)(BOOL fLock) = 0;

 protected:
  ~IOleContainer() = default;
};
TF_DECLARE_INTERFACE_ID(IOleContainer, "0000011B-0000-0000-C000-000000000046")

struct IOleItemContainer : IOleContainer {
  // The object named pszItem queried for riid; MK_E_NOOBJECT when there is none.
  STDMETHOD(GetObject)(LPOLESTR pszItem, DWORD dwSpeedNeeded, IBindCtx* pbc, REFIID riid, void** ppvObject) = 0;
  STDMETHOD(GetObjectStorage)(LPOLESTR pszItem, IBindCtx* pbc, REFIID riid, void** ppvStorage) = 0;
  STDMETHOD(IsRunning)(LPOLESTR pszItem) = 0;

 protected:
  ~IOleItemContainer() = default;
};
TF_DECLARE_INTERFACE_ID(IOleItemContainer, "0000011C-0000-0000-C000-000000000046")
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
