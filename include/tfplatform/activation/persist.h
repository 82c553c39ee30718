// IPersist, IPersistStream and IPersistFile: objects that load and save
// themselves. Streams are not offered by our platform; IStream stays opaque.
#pragma once

#include "tfplatform/com/unknown.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
// Access modes given to IPersistFile::Load and kept in bind options.
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;

struct IStream;
TF_DECLARE_INTERFACE_ID(IStream, "0000000C-0000-0000-C000-000000000046")

struct IPersist : IUnknown {
  STDMETHOD(GetClassID)(CLSID* pClassID) = 0;

 protected:
  ~IPersist() = default;
};
TF_DECLARE_INTERFACE_ID(IPersist, "0000010C-0000-0000-C000-000000000046")

struct IPersistStream : IPersist {
  // S_OK when changed since the last save, S_FALSE when not.
  STDMETHOD(IsDirty)() = 0;
  STDMETHOD(Load)(IStream* pStm) = 0;
  STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) = 0;
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pcbSize) = 0;

 protected:
  ~IPersistStream() = default;
};
TF_DECLARE_INTERFACE_ID(IPersistStream, "00000109-0000-0000-C000-000000000046")

struct IPersistFile : IPersist {
  STDMETHOD(IsDirty)() = 0;
  // dwMode is a combination of the STGM_ access and sharing modes.
  STDMETHOD(Load)(LPCOLESTR pszFileName, DWORD dwMode) = 0;
  STDMETHOD(Save)(LPCOLESTR pszFileName, BOOL fRemember) = 0;
  STDMETHOD(SaveCompleted)(LPCOLESTR pszFileName) = 0;
  // The current file name, allocated with CoTaskMemAlloc.
  STDMETHOD(GetCurFile)(LPOLESTR* ppszFileName) = 0;

 protected:
  ~IPersistFile() = default;
};
TF_DECLARE_INTERFACE_ID(IPersistFile, "0000010B-0000-0000-C000-000000000046")
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
