// Why the last call on a server object failed, for the tool's messages.
#pragma once

#include <string>

#include "tfplatform/com/unknown.h"

namespace tagfile {

// The text of the last failed call on `server` (ITFLastFailure), or "" when
// the object does not offer it, no call has failed, or `server` is null.
std::string LastFailureText(IUnknown* server);

}  // namespace tagfile
