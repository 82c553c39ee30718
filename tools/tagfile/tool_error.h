// The one error type of the command: a one-line message and the exit status.
// Interface operations report status codes; the command turns a failed one
// into a ToolError at the call site, naming what it tried to do. Every such
// message is made by FailureMessage.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tfplatform/com/types.h"
#include "tfplatform/com/unknown.h"

namespace tagfile {

// Exit statuses: 1 an operation failed, 2 the command line is wrong.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

class ToolError : public std::runtime_error {
 public:
  // `status`: the status code of the failed operation, if it has one.
  explicit ToolError(const std::string& message, int exit_status = kExitFailure,
                     std::optional<HRESULT> status = std::nullopt)
      : std::runtime_error(message), exit_status_(exit_status), status_(status) {}
  int ExitStatus() const { return exit_status_; }
  std::optional<HRESULT> Status() const { return status_; }
  // Set when the command's --json document already holds the failure, so
  // that no second document follows it.
  bool InJsonDocument() const { return in_json_document_; }
  void SetInJsonDocument() { in_json_document_ = true; }

 private:
  int exit_status_;
  std::optional<HRESULT> status_;
  bool in_json_document_ = false;
};

// The message of a failed operation: "<what>: <status name> (0x...)", without
// the status part when there is none to name, followed by what `server` (the
// server object that failed, or null) recorded about its last failure.
std::string FailureMessage(std::string_view what, std::optional<HRESULT> status, IUnknown* server);

// FailureMessage(what, status, server) as a ToolError that carries `status`.
ToolError StatusError(HRESULT status, std::string_view what, IUnknown* server = nullptr);
// Throw StatusError(status, what, server); ThrowIfFailed only when `status` is
// a failure.
void ThrowIfFailed(HRESULT status, std::string_view what, IUnknown* server = nullptr);
[[noreturn]] void ThrowStatus(HRESULT status, std::string_view what, IUnknown* server = nullptr);
// A failure that no status code describes.
[[noreturn]] void ThrowFailure(std::string_view what, IUnknown* server = nullptr);
[[noreturn]] void ThrowUsage(const std::string& message);

}  // namespace tagfile
