// Element names: paths of elements (resource, symbol or block symbol,
// members) written with "\" and accepted with "." and "/".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tfs {

// The separators every caller passes to SplitElementName.
inline constexpr std::string_view kElementSeparators = "\\./";

// Splits `path` at each of the characters of `separators` into `elements`
// (emptied first). False when the path is empty, begins or ends with a
// separator or holds two separators in a row. A first element that is exactly
// "SYM:" is dropped, so "SYM:" alone gives no elements and true. Throws only
// std::bad_alloc.
bool SplitElementName(std::string_view path, std::vector<std::string>& elements,
                      std::string_view separators = kElementSeparators);

}  // namespace tfs
