// The registry file's text form (described in registry_format.cc and README).
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/registry_tree.h"

namespace tf::registry {

// Where and why a text does not follow the format.
struct ParseFailure {
  std::size_t line = 0;  // 1 for the first line; 0 for the text as a whole
  std::string problem;
};

// Reads the file's text into `tree` (which starts as a fresh Tree). False when
// the text does not follow the format in every line, or lacks its header or its
// end line: a torn or foreign file is never taken for a smaller registry. A
// key below kMaxKeyDepth names or with a name over kMaxKeyNameLength
// characters breaks the format too. On false, `failure` (when given) says
// where the first fault lies and what it is.
bool ParseRegistry(std::string_view text, Tree& tree, ParseFailure* failure = nullptr);

// The file's text for `tree`; ParseRegistry reads it back to an equal tree.
std::string FormatRegistry(const Tree& tree);

}  // namespace tf::registry
