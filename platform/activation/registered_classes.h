// Class objects registered in code with CoRegisterClassObject.
#pragma once

#include "tfplatform/com/com_ptr.h"

namespace tf::activation {

// The class object registered for clsid in a context that meets dwClsContext;
// false when there is none.
bool FindRegisteredClassObject(REFCLSID clsid, DWORD dwClsContext, ComPtr<IUnknown>& object);

}  // namespace tf::activation
