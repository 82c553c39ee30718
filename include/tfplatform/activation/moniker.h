// Monikers: objects that name another object and can bind to it. Ours are
// file monikers (a path), item monikers (an item inside the object to their
// left, after a delimiter such as "!") and generic composites of these.
//
// A file moniker binds by the class registered for its file's extension
// (HKEY_CLASSES_ROOT\.ext -> ProgID -> CLSID), creates it, loads the file
// through IPersistFile::Load and queries the asked interface. An item moniker
// binds the moniker to its left to IOleItemContainer and asks it for the
// item. A composite binds its rightmost part with the rest as its left.
#pragma once

#include "tfplatform/activation/bind_ctx.h"
#include "tfplatform/activation/persist.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct IMoniker;
struct IEnumMoniker;  // not offered by our platform
TF_DECLARE_INTERFACE_ID(IEnumMoniker, "00000102-0000-0000-C000-000000000046")

enum MKSYS : DWORD {
  MKSYS_NONE = 0,
  MKSYS_GENERICCOMPOSITE = 1,
  MKSYS_FILEMONIKER = 2,
  MKSYS_ANTIMONIKER = 3,
  MKSYS_ITEMMONIKER = 4,
  MKSYS_POINTERMONIKER = 5,
  MKSYS_CLASSMONIKER = 7,
};

enum MKRREDUCE : DWORD {
  MKRREDUCE_ALL = 0,
  MKRREDUCE_THROUGHUSER = 0x10000,
  MKRREDUCE_TOUSER = 0x20000,
  MKRREDUCE_ONE = 0x30000,
};

// How long a caller of IOleItemContainer::GetObject is willing to wait.
enum BINDSPEED : DWORD {
  BINDSPEED_INDEFINITE = 1,
  BINDSPEED_MODERATE = 2,
  BINDSPEED_IMMEDIATE = 3,
};

struct IMoniker : IPersistStream {
  STDMETHOD(BindToObject)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
  STDMETHOD(BindToStorage)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) = 0;
  STDMETHOD(Reduce)(IBindCtx* pbc, DWORD dwReduceHowFar, IMoniker** ppmkToLeft, IMoniker** ppmkReduced) = 0;
  STDMETHOD(ComposeWith)(IMoniker* pmkRight, BOOL fOnlyIfNotGeneric, IMoniker** ppmkComposite) = 0;
  STDMETHOD(Enum)(BOOL fForward, IEnumMoniker** ppenumMoniker) = 0;
  // S_OK when equal, S_FALSE when not.
  STDMETHOD(IsEqual)(IMoniker* pmkOtherMoniker) = 0;
  STDMETHOD(Hash)(DWORD* pdwHash) = 0;
  STDMETHOD(IsRunning)(IBindCtx* pbc, IMoniker* pmkToLeft, IMoniker* pmkNewlyRunning) = 0;
  STDMETHOD(GetTimeOfLastChange)(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) = 0;
  STDMETHOD(Inverse)(IMoniker** ppmk) = 0;
  STDMETHOD(CommonPrefixWith)(IMoniker* pmkOther, IMoniker** ppmkPrefix) = 0;
  STDMETHOD(RelativePathTo)(IMoniker* pmkOther, IMoniker** ppmkRelPath) = 0;
  // The display name, allocated with CoTaskMemAlloc.
  STDMETHOD(GetDisplayName)(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR* ppszDisplayName) = 0;
  STDMETHOD(ParseDisplayName)
  (IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten, IMoniker** ppmkOut) = 0;
  // S_OK and an MKSYS value for the platform's own monikers, else S_FALSE.
  STDMETHOD(IsSystemMoniker)(DWORD* pdwMksys) = 0;

 protected:
  ~IMoniker() = default;
};
using LPMONIKER = IMoniker*;
TF_DECLARE_INTERFACE_ID(IMoniker, "0000000F-0000-0000-C000-000000000046")

// The classes that IPersist::GetClassID reports for the platform's monikers.
inline constexpr CLSID CLSID_FileMoniker = ::tf::MakeGuid("00000303-0000-0000-C000-000000000046");
inline constexpr CLSID CLSID_ItemMoniker = ::tf::MakeGuid("00000304-0000-0000-C000-000000000046");
inline constexpr CLSID CLSID_CompositeMoniker = ::tf::MakeGuid("00000309-0000-0000-C000-000000000046");

extern "C" {
HRESULT CreateFileMoniker(LPCOLESTR lpszPathName, IMoniker** ppmk);
// lpszDelim (null counts as empty) is put before the item in the display name.
HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk);
// pmkFirst followed by pmkRest; either may be null, and then the result is the
// other one. Composites are flattened: a composite never holds a composite.
HRESULT CreateGenericComposite(IMoniker* pmkFirst, IMoniker* pmkRest, IMoniker** ppmkComposite);
// Parses "path" or "path!Item...": the file part is the longest prefix, ending
// at a "!" or at the end, that names an existing file (each path component
// matched exactly or else by the one name in its folder that equals it
// without regard to case). When characters remain, the object named by the
// file moniker (the class registered for its extension, loaded with the file)
// parses them through IParseDisplayName; when no class is registered for the
// extension, each "!"-separated part becomes an item moniker with the
// delimiter "!". *pchEaten counts the characters parsed, also on failure.
HRESULT MkParseDisplayName(IBindCtx* pbc, LPCOLESTR szUserName, ULONG* pchEaten, IMoniker** ppmk);
// Binds pmk in a new bind context; grfOpt is reserved (0).
HRESULT BindMoniker(IMoniker* pmk, DWORD grfOpt, REFIID iidResult, void** ppvResult);
// Parses pszName as MkParseDisplayName does and binds it, with the given bind
// options when pBindOptions is not null.
HRESULT CoGetObject(LPCWSTR pszName, BIND_OPTS* pBindOptions, REFIID riid, void** ppv);
}
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
