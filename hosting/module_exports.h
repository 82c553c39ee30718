// The entry points that the module ovtagsrv.so exports to the component
// runtime. Only these are visible outside the module.
#pragma once

#include "tfplatform/com/guid.h"
#include "tfplatform/com/status.h"

#define TFSERVER_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// The class object of a class of the module queried for riid: E_POINTER for a
// null ppv, CLASS_E_CLASSNOTAVAILABLE for a class the module does not offer
// (*ppv null).
TFSERVER_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
// When the module object count is 0: shuts the engine access layer down,
// waits 250 ms and answers S_OK (if the count is still 0). Else S_FALSE.
TFSERVER_MODULE_EXPORT HRESULT DllCanUnloadNow();
