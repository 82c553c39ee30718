// The one error type of the command: a one-line message and the exit status.
// Interface operations report status codes; the command turns a failed one
// into a ToolError at the call site, naming what it tried to do.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tfplatform/com/types.h"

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

// "<what>: <status name> (0x...)".
ToolError StatusError(HRESULT status, std::string_view what);
// Throws StatusError(status, what) when `status` is a failure.
void ThrowIfFailed(HRESULT status, std::string_view what);
[[noreturn]] void ThrowStatus(HRESULT status, std::string_view what);
[[noreturn]] void ThrowUsage(const std::string& message);

}  // namespace tagfile
