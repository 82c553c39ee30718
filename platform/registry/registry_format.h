// The registry file's text form (described in registry_format.cc and README).
#pragma once

#include <string>
#include <string_view>

#include "registry_tree.h"

namespace tf::registry {

// Reads the file's text into `tree` (which starts as a fresh Tree). False when
// the text does not follow the format in every line, or lacks its header or its
// end line: a torn or foreign file is never taken for a smaller registry.
bool ParseRegistry(std::string_view text, Tree& tree);

// The file's text for `tree`; ParseRegistry reads it back to an equal tree.
std::string FormatRegistry(const Tree& tree);

}  // namespace tf::registry
