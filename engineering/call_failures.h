// How an engineering object's call ends in the failure record of its server
// object (the text ITFLastFailure hands out).
//
// The record is looked up once, when the call starts: an object that no
// longer reaches its server object's session (detached, or the server object
// gone) records nothing, and one that detaches itself during the call (a
// deleted resource) still records the call it was in.
#pragma once

#include <exception>
#include <utility>

#include "engineering/caught_status.h"
#include "session/failure_record.h"
#include "session/tag_file_session.h"
#include "tfplatform/com/types.h"

namespace tfs {

class CTFResource;

// The failure record `resource` reaches; null without a resource or once it
// is detached.
FailureRecord* FailuresOf(const CTFResource* resource) noexcept;

// The failure record of `session`'s server object; null without a session.
inline FailureRecord* FailuresOf(TagFileSession* session) noexcept {
  return session != nullptr ? &session->Failures() : nullptr;
}

// Runs `body` (which answers the call's status) and ends the call of
// `operation` in `failures`; with no record the status is only handed back.
template <class Body>
HRESULT FinishCall(FailureRecord* failures, const char* operation, Body&& body) {
  const HRESULT result = std::forward<Body>(body)();
  return failures != nullptr ? failures->Finish(operation, result) : result;
}

// Inside a catch block: notes the caught error's message (the engine's own
// words for a database error) as the call's cause in `failures`, when there
// is one.
inline void NoteCaughtCause(FailureRecord* failures) noexcept {
  if (failures == nullptr) return;
  try {
    throw;
  } catch (const std::exception& error) {
    failures->NoteCause(error);
  } catch (...) {
    failures->NoteCause("an unknown error");
  }
}

// CaughtStatus that also notes the caught error as the call's cause.
inline HRESULT CaughtStatus(HRESULT database_status, FailureRecord* failures) noexcept {
  NoteCaughtCause(failures);
  return CaughtStatus(database_status);
}

}  // namespace tfs
