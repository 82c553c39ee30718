// In-process modules loaded for activation: one handle a module, kept until
// CoFreeUnusedLibraries finds the module unused.
#pragma once

#include <string>

#include "tfplatform/com/guid.h"

namespace tf::activation {

// Loads the module at `path` (an absolute path) once and calls its
// DllGetClassObject. CO_E_DLLNOTFOUND when no file is there, CO_E_ERRORINDLL
// when it does not load or lacks DllGetClassObject.
HRESULT GetClassObjectFromModule(const std::string& path, REFCLSID clsid, REFIID riid, void** ppv);

}  // namespace tf::activation
