// The debugger output channel: text a developer may want to see, never
// needed by a user. It goes to standard error when the environment variable
// TFSERVER_DEBUG_OUTPUT is set to a value other than "0", else nowhere.
#pragma once

#include "tfplatform/com/types.h"

// Exported from libtfplatform.so, which hides everything else. Only while
// building it: for other code the pragma would make GCC mark the inline
// constants unique, which keeps a module that includes them from unloading.
#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility push(default)
#endif

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
extern "C" {
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
}
#define OutputDebugString OutputDebugStringA
// NOLINTEND(readability-identifier-naming)

#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility pop
#endif
