// The runtime's task allocator: memory that one side allocates and the other
// frees, such as texts handed out through out-parameters (ProgIDFromCLSID,
// IMoniker::GetDisplayName).
#pragma once

#include <cstddef>

#include "tfplatform/com/types.h"

// Exported from libtfplatform.so, which hides everything else. Only while
// building it: for other code the pragma would make GCC mark the inline
// constants unique, which keeps a module that includes them from unloading.
#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility push(default)
#endif

extern "C" {
// Null when the memory cannot be had. A request of 0 bytes gives a valid block.
void* CoTaskMemAlloc(std::size_t cb);
// Null pv allocates; a request of 0 bytes frees pv and gives null.
void* CoTaskMemRealloc(void* pv, std::size_t cb);
// Null is allowed and does nothing.
void CoTaskMemFree(void* pv);
}

namespace tf {
// A copy of `text` (with its terminating zero) in task memory, or null when
// memory runs out.
LPOLESTR TaskMemStrDup(const wchar_t* text, std::size_t length);
}  // namespace tf

#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility pop
#endif
