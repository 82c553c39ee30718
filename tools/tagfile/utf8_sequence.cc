/*
 * Hands the text from index i onward to the platform's UTF-8 decoder.
 */
#include "tools/tagfile/utf8_sequence.h"

namespace tagfile {

Utf8Sequence DecodeUtf8At(std::string_view text, std::size_t i) { return tf::text::DecodeUtf8(text.substr(i)); }

}  // namespace tagfile
