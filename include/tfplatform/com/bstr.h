// Text strings (BSTR): length-counted wide texts allocated by the runtime.
// A null BSTR and an empty one are distinct values: callers use null for
// "no change" and the empty text for "store the empty text".
#pragma once

#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

extern "C" {
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// A text string whose byte length is `length`; the bytes are copied as given.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
void SysFreeString(BSTR text);
// Replaces *text by a new copy of `source`; TRUE on success.
INT SysReAllocString(BSTR* text, const OLECHAR* source);
INT SysReAllocStringLen(BSTR* text, const OLECHAR* source, UINT length);
}

TFPLATFORM_EXPORTS_END
