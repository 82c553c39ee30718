// The debugger output channel: text a developer may want to see, never
// needed by a user. It goes to standard error when the environment variable
// TFSERVER_DEBUG_OUTPUT is set to a value other than "0", else nowhere.
#pragma once

#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
extern "C" {
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
}
#define OutputDebugString OutputDebugStringA
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
