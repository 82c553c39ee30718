/*
 * Walks the text one UTF-8 sequence at a time, escaping controls and undecodable bytes and copying
 * everything else unchanged.
 */
#include "tools/tagfile/plain_text.h"

#include <cstdio>

#include "tools/tagfile/utf8_sequence.h"

namespace tagfile {

std::string PlainText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = DecodeUtf8At(text, i);
    char escaped[8];
    // An undecodable byte is escaped on its own, and decoding resumes at the next byte; for
    // example, byte 0x1B becomes \x1b.
    if (sequence.length == 0 || sequence.code < 0x20 || sequence.code == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += escaped;
      ++i;
    } else if (sequence.code >= 0x80 && sequence.code <= 0x9F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(sequence.code));
      out += escaped;
      i += sequence.length;
    } else {
      out.append(text.substr(i, sequence.length));
      i += sequence.length;
    }
  }
  return out;
}

}  // namespace tagfile
