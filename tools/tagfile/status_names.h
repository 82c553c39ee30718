// Names of the status codes the module, the platform, the host's name space
// and the engine access layer hand back, for messages a person reads.
#pragma once

#include <string>

#include "tfplatform/com/types.h"

namespace tagfile {

// The code's name ("E_NOSUCHITEM"), or empty when the table does not hold it.
std::string StatusName(HRESULT status);
// "E_NOSUCHITEM (0xC0048101)", or "0x12345678" for a code without a name.
std::string DescribeStatus(HRESULT status);
// "0xC0048101".
std::string StatusHex(HRESULT status);
// The name of a Win32 error code as the registry functions return them
// ("ERROR_BADDB"), or "error 1234" for one without a name.
std::string Win32ErrorName(LONG code);

}  // namespace tagfile
