// In-process modules loaded for activation: one handle a module, kept until
// CoFreeUnusedLibraries finds the module unused.
#pragma once

#include <string>

#include "tfplatform/com/guid.h"

namespace tf::activation {

// Loads the module at `path` (an absolute path) once and calls its
// DllGetClassObject. CO_E_DLLNOTFOUND when no file is there, CO_E_ERRORINDLL
// when it does not load or lacks DllGetClassObject. `main_thread_only` says
// that the class is one of the threading model "Single": its module is then
// asked DllCanUnloadNow on the main apartment's thread only.
HRESULT GetClassObjectFromModule(const std::string& path, bool main_thread_only, REFCLSID clsid, REFIID riid,
                                 void** ppv);

}  // namespace tf::activation
