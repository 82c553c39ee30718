// The class object of the server class TagFileServer (CLSID_TagFileServer):
// CreateInstance makes a server object, aggregated when an outer object is
// given; LockServer keeps the module loaded.
#pragma once

#include "tfplatform/activation/class_factory.h"

namespace tfs {

// The one class object of the server class, made on first request (under
// the lock of a static's initialisation) and kept until the module goes. Its
// references keep nothing alive.
IClassFactory* ServerClassObject() noexcept;

}  // namespace tfs
