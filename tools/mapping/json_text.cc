#include "tools/mapping/json_text.h"

#include <array>

namespace mapping {

void WriteJsonText(std::ostream& out, std::string_view text) {
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out << '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out << "\\u00" << kHex[static_cast<unsigned char>(c) >> 4] << kHex[c & 0xF];
        } else {
          out << c;
        }
    }
  }
  out << '"';
}

void WriteJsonTextOrNull(std::ostream& out, const std::optional<std::string>& text) {
  if (text) {
    WriteJsonText(out, *text);
  } else {
    out << "null";
  }
}

}  // namespace mapping
