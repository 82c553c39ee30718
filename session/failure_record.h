// FailureRecord: the text of the last failed call on a server object, which
// ITFLastFailure hands out.
//
// A call notes the cause of its failure where it turns an error into a status
// code (NoteCause: the engine's message for a database error); the server
// object finishes every call of its interfaces through Finish, which turns a
// failed status and the noted cause into the one-line text. A call that
// succeeds drops what it noted and leaves the text of the last failure.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "tfplatform/com/types.h"

namespace tfs {

class FailureRecord {
 public:
  // Notes why the call under way fails; a later note in the same call
  // replaces it (the error that ends a call is raised last).
  void NoteCause(std::string_view cause) noexcept;
  // The same with a caught error: its message, or "out of memory".
  void NoteCause(const std::exception& error) noexcept;

  // Ends a call of `operation`: when `result` is a failure the text becomes
  // "<operation> failed (0x%08X): <cause>", the cause being the one noted
  // or else a description of the status code. Hands back `result`.
  HRESULT Finish(const char* operation, HRESULT result) noexcept;
  // The same for an operation that tells its failure by a success code
  // (S_FALSE): `result` is recorded as a failure whatever its code.
  HRESULT FinishFailed(const char* operation, HRESULT result) noexcept;

  // Whether a call has failed since the record was made.
  bool HasFailure() const noexcept { return has_failure_; }
  // The text of the last failure ("" when none).
  const std::string& Text() const noexcept { return text_; }
  // The cause the text of the last failure gives, for a caller whose own
  // failure is that of a call it made.
  const std::string& LastCause() const noexcept { return last_cause_; }

 private:
  std::string cause_;
  std::string text_;
  std::string last_cause_;
  bool has_failure_ = false;
};

// What a status code means, in words, for a failure that noted no cause.
std::string_view DescribeStatus(HRESULT status) noexcept;

}  // namespace tfs
