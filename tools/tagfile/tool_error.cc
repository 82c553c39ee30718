#include "tools/tagfile/tool_error.h"

#include <cstdio>
#include <cstring>

#include "tools/tagfile/last_failure.h"
#include "tools/tagfile/status_names.h"

namespace tagfile {

namespace {

// The server's account reads "<operation> failed (0x%08X): <cause>". The cause
// is taken only when that account is of a failure with `status`: an older one
// would name the wrong cause.
std::string ServerCause(HRESULT status, IUnknown* server) {
  const std::string text = LastFailureText(server);
  char code[16];
  std::snprintf(code, sizeof code, "(0x%08X): ", static_cast<unsigned>(status));
  const std::size_t at = text.find(code);
  return at == std::string::npos ? std::string() : text.substr(at + std::strlen(code));
}

}  // namespace

std::string FailureMessage(std::string_view what, std::optional<HRESULT> status, IUnknown* server) {
  std::string message(what);
  if (!status) return message;
  message += ": " + DescribeStatus(*status);
  if (std::string cause = ServerCause(*status, server); !cause.empty()) message += ": " + cause;
  return message;
}

ToolError StatusError(HRESULT status, std::string_view what, IUnknown* server) {
  return ToolError(FailureMessage(what, status, server), kExitFailure, status);
}

void ThrowStatus(HRESULT status, std::string_view what, IUnknown* server) { throw StatusError(status, what, server); }

void ThrowIfFailed(HRESULT status, std::string_view what, IUnknown* server) {
  if (FAILED(status)) ThrowStatus(status, what, server);
}

void ThrowFailure(std::string_view what, IUnknown* server) {
  throw ToolError(FailureMessage(what, std::nullopt, server));
}

void ThrowUsage(const std::string& message) { throw ToolError(message, kExitUsage); }

}  // namespace tagfile
