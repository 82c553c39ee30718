// Member names of dispatch tables as late-bound callers spell them.
#include <cstdint>

#include "tfplatform/com/dispatch_table.h"
#include "tfplatform/text/ascii.h"

namespace tf::dispatch_detail {

bool NameMatches(const char* name, const OLECHAR* text) noexcept {
  if (name == nullptr || text == nullptr) return false;
  for (;; ++name, ++text) {
    // A character beyond ASCII differs from every character of a table's name.
    if (static_cast<std::uint32_t>(*text) > 0x7F) return false;
    const char c = static_cast<char>(*text);
    if (text::AsciiLower(c) != text::AsciiLower(*name)) return false;
    if (c == 0) return true;
  }
}

}  // namespace tf::dispatch_detail
