// The one UTF-8 codec of the platform. It is strict: overlong forms,
// surrogates (U+D800..U+DFFF), values past U+10FFFF and sequences cut short
// are no UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::text {

struct Utf8Sequence {
  std::size_t length = 0;  // bytes; 0 when the bytes at the place are no valid UTF-8
  char32_t code = 0;       // the character
};

// The character that starts `text` (length 0 for an empty text).
Utf8Sequence DecodeUtf8(std::string_view text);

// True when the whole text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of `code`, which must be a character: at most
// U+10FFFF and no surrogate.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace tf::text

TFPLATFORM_EXPORTS_END
