// The server object's record of its last failed call.
#include "session/failure_record.h"

#include <cstdio>
#include <new>
#include <utility>

#include "tfserver/status_codes.h"

namespace tfs {

namespace {

// The text stays one line whatever an engine message holds.
void AppendOneLine(std::string& out, std::string_view text) {
  // Because the comparison is unsigned, UTF-8 bytes are kept, while newlines, tabs and other bytes
  // below 0x20 become spaces.
  for (const char c : text) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
}

}  // namespace

std::string_view DescribeStatus(HRESULT status) noexcept {
  switch (status) {
    case E_FAIL:
      return "the operation failed";
    case E_POINTER:
      return "a required in or out location is missing";
    case E_INVALIDARG:
      return "an argument has the wrong type or is out of range";
    case E_NOTIMPL:
      return "the operation is not provided";
    case E_OUTOFMEMORY:
      return "out of memory";
    case E_ACCESSDENIED:
      return "access denied";
    case E_NOINTERFACE:
      return "the interface is not supported";
    case DISP_E_UNKNOWNNAME:
      return "unknown name";
    case DISP_E_MEMBERNOTFOUND:
      return "no such member";
    case E_INVALIDITEMLEXICAL:
      return "the element name cannot be split into elements";
    case E_WRONGLEVEL:
      return "the tree cursor does not stand on an element";
    case E_NOSUCHCOOKIE:
      return "the notification cookie is not registered";
    case E_CREATETABLEFAILED:
      return "creating a table failed";
    case E_ALREADYEXISTS:
      return "a resource of that name exists";
    case E_DATABASEERROR:
      return "the database engine raised an error";
    case E_NOTAGFILEOPEN:
      return "no tag file is open";
    case E_CREATEDATABASEFAILED:
      return "writing a database file failed";
    case E_ENTRYNOTFOUND:
      return "the named entry does not exist";
    case E_BOUNDSINCOMPLETE:
      return "only one of the two bounds arrays was given";
    case E_NOSUCHITEM:
      return "no such element in the name space";
    case E_NOSUCHATTRIBUTE:
      return "no such attribute";
    // Any code not listed above gets this generic text.
    default:
      return "the call failed";
  }
}

void FailureRecord::NoteCause(std::string_view cause) noexcept {
  try {
    // assign may allocate and throw, and nothing may escape this noexcept function.
    cause_.assign(cause);
  } catch (...) {
    // Without memory for the cause the status code's description serves.
    cause_.clear();
  }
}

void FailureRecord::NoteCause(const std::exception& error) noexcept {
  // bad_alloc's what() text varies by library, so a fixed text is used instead.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    NoteCause("out of memory");
  } else {
    NoteCause(error.what());
  }
}

HRESULT FailureRecord::Finish(const char* operation, HRESULT result) noexcept {
  if (SUCCEEDED(result)) {
    // A success drops only this call's note. text_, last_cause_ and has_failure_ keep describing
    // the last failure.
    cause_.clear();
    return result;
  }
  return FinishFailed(operation, result);
}

HRESULT FailureRecord::FinishFailed(const char* operation, HRESULT result) noexcept {
  // This is set before any formatting, so HasFailure holds even when the text falls back.
  has_failure_ = true;
  try {
    char status[32];
    // The formatted text is 18 characters plus its terminator, well inside 32. For example, "Open"
    // with E_FAIL gives "Open failed (0x80004005): the operation failed".
    std::snprintf(status, sizeof status, " failed (0x%08X): ", static_cast<unsigned>(result));
    std::string cause;
    AppendOneLine(cause, cause_.empty() ? DescribeStatus(result) : std::string_view(cause_));
    std::string text = operation;
    text += status;
    text += cause;
    // The text is built in locals and only then moved in, so an exception leaves no half-built
    // text in the members.
    text_ = std::move(text);
    last_cause_ = std::move(cause);
  } catch (...) {
    // What is left: the description alone (short texts need no allocation).
    text_.clear();
    last_cause_.clear();
    try {
      // The fallback text is DescribeStatus(E_OUTOFMEMORY), that is "out of memory".
      text_ = DescribeStatus(E_OUTOFMEMORY);
    } catch (...) {
      text_.clear();
    }
  }
  // Every finish clears the note, so a cause never carries over into the next call.
  cause_.clear();
  return result;
}

}  // namespace tfs
