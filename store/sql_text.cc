#include "store/sql_text.h"

#include "tfplatform/com/text.h"

namespace tfs {

std::string QuoteSqlText(std::string_view text) {
  static constexpr std::string_view kBar = "' + CHR(124) + '";
  std::string quoted;
  quoted.reserve(text.size());
  // One pass gives both steps: a bar never becomes an apostrophe that the
  // first step would double, and an apostrophe never becomes a bar.
  for (char c : text) {
    if (c == '\'') {
      quoted += "''";
    } else if (c == '|') {
      quoted += kBar;
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string MakeSafeName(std::string_view name) {
  const std::string_view head = name.substr(0, tf::Utf8PrefixLength(name, kSafeNameMaxCharacters));
  std::string safe;
  safe.reserve(head.size());
  for (char c : head) {
    switch (c) {
      case '.':
      case '/':
      case '\\':
      case '[':
      case ']':
      case '`':
      case '!':
        break;
      default:
        // Leading blanks go; a blank after the first kept character stays.
        if (c != ' ' || !safe.empty()) safe += c;
    }
  }
  return safe;
}

}  // namespace tfs
