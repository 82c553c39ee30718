/*
 * Turns any text into something a message can show. Well-formed UTF-8 passes through unchanged.
 * Each byte that does not decode, and each control character, becomes \xHH.
 */
#include "tools/mapping/item_name.h"

#include <array>

#include "tfplatform/text/utf8.h"

namespace mapping {

std::string PrintableText(std::string_view text) {
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string printable;
  while (!text.empty()) {
    const tf::text::Utf8Sequence sequence = tf::text::DecodeUtf8(text);
    // A zero length marks bytes that do not decode. Only the first byte is escaped, so decoding
    // starts again at the byte after it.
    if (sequence.length == 0 || sequence.code < 0x20 || sequence.code == 0x7F) {
      const auto byte = static_cast<unsigned char>(text.front());
      printable += "\\x";
      printable += kHex[byte >> 4];
      printable += kHex[byte & 0xF];
      text.remove_prefix(1);
    } else {
      printable.append(text.substr(0, sequence.length));
      text.remove_prefix(sequence.length);
    }
  }
  return printable;
}

std::string QuotedName(std::string_view text) {
  // Built in place: GCC 12 at -O3 warns (-Wrestrict) about the temporaries
  // of "'" + text + "'".
  std::string quoted = "'";
  quoted += PrintableText(text);
  quoted += '\'';
  return quoted;
}

}  // namespace mapping
