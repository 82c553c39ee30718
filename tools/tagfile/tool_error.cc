#include "tools/tagfile/tool_error.h"

#include "tools/tagfile/status_names.h"

namespace tagfile {

ToolError StatusError(HRESULT status, std::string_view what) {
  return ToolError(std::string(what) + ": " + DescribeStatus(status), kExitFailure, status);
}

void ThrowStatus(HRESULT status, std::string_view what) { throw StatusError(status, what); }

void ThrowIfFailed(HRESULT status, std::string_view what) {
  if (FAILED(status)) ThrowStatus(status, what);
}

void ThrowUsage(const std::string& message) { throw ToolError(message, kExitUsage); }

}  // namespace tagfile
