// One character of a UTF-8 text, for the writers that must treat control
// characters and bytes that are no UTF-8 apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tagfile {

struct Utf8Sequence {
  std::size_t length = 0;  // bytes; 0 when the bytes at the place are no valid UTF-8
  std::uint32_t code = 0;  // the character
};

// The character that starts at `text[i]` (i < text.size()). Overlong forms,
// surrogates and values past U+10FFFF are not valid.
Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t i);

}  // namespace tagfile
