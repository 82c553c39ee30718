// Interface operations and the runtime's C functions never throw: allocation
// failures inside them become E_OUTOFMEMORY.
#pragma once

#include <new>

#include "tfplatform/com/status.h"

// Exported from libtfplatform.so, which hides everything else. Only while
// building it: for other code the pragma would make GCC mark the inline
// constants unique, which keeps a module that includes them from unloading.
#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility push(default)
#endif

namespace tf {

template <typename Body>
HRESULT NoThrow(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace tf

#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility pop
#endif
