// What the registry functions share: sub key paths, the copying of names and
// data into the caller's buffers, and the rule that nothing escapes as an
// exception.
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_tree.h"

namespace tf::registry {

// Appends the components of a sub key path ("A\B\C") to `components`. Null or
// empty adds none; one trailing "\" is allowed. ERROR_INVALID_PARAMETER for an
// empty component, a control character, a name over kMaxKeyNameLength
// characters, or a path that would grow past kMaxKeyDepth names (no key can
// lie deeper, so none is opened, made or deleted there).
LONG AppendSubKey(LPCSTR sub_key, std::vector<std::string>& components);

// A value name as given: null is the default value's name, "".
inline std::string_view ValueName(LPCSTR name) { return name != nullptr ? std::string_view(name) : ""; }

// Value names are at most this many characters.
inline constexpr std::size_t kMaxValueNameLength = 16383;

// Copies a name with its terminating zero into a buffer of *size bytes; *size
// becomes the length without the zero. When the buffer is too small:
// ERROR_MORE_DATA, *size the size needed with the zero, the buffer untouched.
LONG CopyName(std::string_view name, LPSTR buffer, LPDWORD size);

// Gives a value's type and data as RegQueryValueEx documents: a text counts
// and carries its terminating zero; with `data` null only the size; with a
// buffer too small ERROR_MORE_DATA and the size needed.
LONG CopyData(const Value& value, LPDWORD type, LPBYTE data, LPDWORD size);

// Runs a registry function's body: running out of memory (the only thing that
// throws inside) becomes ERROR_NOT_ENOUGH_MEMORY.
template <typename Body>
LONG Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace tf::registry
