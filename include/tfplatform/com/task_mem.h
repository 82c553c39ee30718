// The runtime's task allocator: memory that one side allocates and the other
// frees, such as texts handed out through out-parameters (ProgIDFromCLSID,
// IMoniker::GetDisplayName).
#pragma once

#include <cstddef>

#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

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

TFPLATFORM_EXPORTS_END
