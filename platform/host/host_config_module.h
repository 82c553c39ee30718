// The module tfhostconfig.so: the class object of the host's configuration
// class and the module's exported entry points (DllGetClassObject,
// DllCanUnloadNow, DllRegisterServer, DllUnregisterServer).
#pragma once

#include "tfplatform/com/guid.h"
#include "tfplatform/com/status.h"

#define TF_HOSTCONFIG_EXPORT extern "C" __attribute__((visibility("default")))

TF_HOSTCONFIG_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
// S_OK when no object of the module lives and no LockServer(TRUE) is pending.
TF_HOSTCONFIG_EXPORT HRESULT DllCanUnloadNow();
// Writes the class's entries under HKEY_CLASSES_ROOT (see
// tfplatform/host/configuration.h), the module's own absolute path as its
// InprocServer32. SELFREG_E_CLASS when the registry cannot be written.
TF_HOSTCONFIG_EXPORT HRESULT DllRegisterServer();
// Removes them again; ".dcf" only while it still names this class's ProgID.
// Entries that are already gone are no failure.
TF_HOSTCONFIG_EXPORT HRESULT DllUnregisterServer();

namespace tf::host {

// The module's count of live objects, kept atomically.
void ModuleObjectCreated();
void ModuleObjectDestroyed();

}  // namespace tf::host
