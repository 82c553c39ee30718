// The form a name takes when a collection looks a row up by it, or when a
// block type is stored: without white space at either end and without any
// blank inside.
#pragma once

#include <string>
#include <string_view>

namespace tfs {

inline std::string LookupName(std::string_view name) {
  constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
  const std::size_t first = name.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = name.find_last_not_of(kWhiteSpace);
  std::string out;
  for (const char c : name.substr(first, last - first + 1))
    if (c != ' ') out.push_back(c);
  return out;
}

}  // namespace tfs
