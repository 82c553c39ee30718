// One character of a UTF-8 text, for the writers that must treat control
// characters and bytes that are no UTF-8 apart: the platform's codec.
#pragma once

#include <cstddef>
#include <string_view>

#include "tfplatform/text/utf8.h"

namespace tagfile {

using Utf8Sequence = tf::text::Utf8Sequence;

// The character that starts at `text[i]` (i < text.size()).
Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t i);

}  // namespace tagfile
