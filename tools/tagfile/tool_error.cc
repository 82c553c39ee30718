#include "tools/tagfile/tool_error.h"

#include "tools/tagfile/status_names.h"

namespace tagfile {

std::string FailureMessage(std::string_view what, std::optional<HRESULT> status, IUnknown* server) {
  std::string message(what);
  if (status) message += ": " + DescribeStatus(*status);
  // The server's own account of its last failure is appended here:
  //   if (server != nullptr) if (std::string text = LastFailureText(server); !text.empty()) message += ": " + text;
  // (tools/tagfile/last_failure.h). Until then `server` is not asked.
  static_cast<void>(server);
  return message;
}

void ThrowStatus(HRESULT status, std::string_view what, IUnknown* server) {
  throw ToolError(FailureMessage(what, status, server));
}

void ThrowIfFailed(HRESULT status, std::string_view what, IUnknown* server) {
  if (FAILED(status)) ThrowStatus(status, what, server);
}

void ThrowFailure(std::string_view what, IUnknown* server) {
  throw ToolError(FailureMessage(what, std::nullopt, server));
}

void ThrowUsage(const std::string& message) { throw ToolError(message, kExitUsage); }

}  // namespace tagfile
