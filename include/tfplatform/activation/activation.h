// Class activation: class identifiers from ProgIDs, class objects registered
// in code, and in-process classes registered in the registry:
//
//   HKEY_CLASSES_ROOT\<ProgID>\CLSID          default value "{clsid}"
//   HKEY_CLASSES_ROOT\<ProgID>\CurVer         default value: the current ProgID
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID    default value: the ProgID
//   HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32
//       default value: the module's absolute path
//       ThreadingModel: "Single" (also when missing), "Apartment", "Free", "Both"
//
// A registered module is loaded once (one handle a module) and kept loaded
// until CoFreeUnusedLibraries finds that its DllCanUnloadNow answers S_OK.
// Classes with the threading model "Single" are created only on the thread of
// the main single-threaded apartment (see tfplatform/apartment/apartment.h);
// on any other thread activation fails with RPC_E_WRONG_THREAD. The other
// threading models are created on the calling thread, which must be in an
// apartment.
#pragma once

#include "tfplatform/activation/class_factory.h"
#include "tfplatform/com/task_mem.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
  CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
  CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER,
};

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,  // served to one CoGetClassObject, then hidden
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
  REGCLS_SUSPENDED = 4,
  REGCLS_SURROGATE = 8,
};

// Remote activation is not offered; the type stays opaque and must be null.
struct COSERVERINFO;

// The entry points that an in-process module exports.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, void**);
using LPFNCANUNLOADNOW = HRESULT (*)();

extern "C" {
// CO_E_CLASSSTRING when the ProgID is not registered (or names no class).
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// *lplpszProgID is allocated with CoTaskMemAlloc; REGDB_E_CLASSNOTREG when the
// class has no ProgID.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// The braced form "{xxxxxxxx-...}" or a ProgID; CO_E_CLASSSTRING otherwise.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);

// Makes pUnk the class object of rclsid for this process until
// CoRevokeClassObject(*lpdwRegister). Needs an apartment.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD dwRegister);

// The class object of rclsid queried for riid: first one registered in code,
// else (with CLSCTX_INPROC_SERVER) the registered module's. Fails with
// CO_E_NOTINITIALIZED outside an apartment, REGDB_E_CLASSNOTREG for a class
// that is not registered, CO_E_DLLNOTFOUND when the module cannot be found,
// CO_E_ERRORINDLL when it cannot be loaded or lacks DllGetClassObject,
// RPC_E_WRONG_THREAD as said above, else with what DllGetClassObject answers.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO* pServerInfo, REFIID riid, void** ppv);
// A new instance through the class object's IClassFactory::CreateInstance.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
// Unloads every loaded module whose DllCanUnloadNow answers S_OK. A module
// that serves a "Single" class is asked only on the main apartment's thread.
void CoFreeUnusedLibraries();
}
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
