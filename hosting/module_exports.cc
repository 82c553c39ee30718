/*
 * Exposes the module's COM entry points; the class object is given only for CLSID_TagFileServer.
 */
#include "hosting/module_exports.h"

#include "core/server_waits.h"
#include "hosting/server_class_object.h"
#include "session/module_count.h"
#include "tfserver/class_ids.h"

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid == CLSID_TagFileServer) return tfs::ServerClassObject()->QueryInterface(riid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() {
  if (tfs::ModuleObjectCount() != 0) return S_FALSE;
  tfs::ShutdownEngineAndWait();
  // After the engine shuts down, the object count is checked again before unloading is allowed.
  return tfs::ModuleObjectCount() == 0 ? S_OK : S_FALSE;
}
