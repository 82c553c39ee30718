// The registry file as a person needs to hear of it when a registry function
// failed: which file, whether it can be read and written, and, for a file
// that does not parse, the line at fault and what is wrong there.
#pragma once

#include <cstddef>
#include <string>

#include "tfplatform/com/status.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

struct RegistryFileReport {
  std::string path;  // TFSERVER_REGISTRY, else /etc/tfserver/registry
  // What the registry functions answer on reading the file now: ERROR_SUCCESS
  // (a missing or empty file too), ERROR_BADDB, ERROR_ACCESS_DENIED, ...
  LONG read_status = ERROR_SUCCESS;
  // ERROR_BADDB: the first line that breaks the format, 1 for the first line;
  // 0 when the file as a whole is at fault (it lacks its end line).
  std::size_t line = 0;
  // ERROR_BADDB: what is wrong, e.g. "a key line without its closing ']'".
  std::string problem;
  // What a write would meet before it changes anything: ERROR_SUCCESS,
  // ERROR_ACCESS_DENIED (the file has no write permission, or its folder may
  // not be written), or ERROR_CANTWRITE (neither the folder nor its parent
  // exists).
  LONG write_status = ERROR_SUCCESS;
};

// Looks at the registry file as it stands; changes nothing and never throws
// anything but std::bad_alloc.
RegistryFileReport CheckRegistryFile();

}  // namespace tf

TFPLATFORM_EXPORTS_END
