/*
 * Quotes a text as a JSON string, escaping only the quote, the backslash and bytes below 0x20, and
 * copying every other byte, multibyte UTF-8 included, as it stands. The stream forms build the
 * quoted string first and write it in a single call.
 */
#include "tools/mapping/json_text.h"

#include <array>

namespace mapping {

void AppendJsonText(std::string& out, std::string_view text) {
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += '"';
  // Runs of characters that need no escape are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x20 up, other than the two escaped ones, only extend the current run.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // The run before the escaped byte is copied first, so the output keeps the input's order.
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void AppendJsonTextOrNull(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    AppendJsonText(out, *text);
  } else {
    out += "null";
  }
}

void WriteJsonText(std::ostream& out, std::string_view text) {
  std::string quoted;
  AppendJsonText(quoted, text);
  out.write(quoted.data(), static_cast<std::streamsize>(quoted.size()));
}

void WriteJsonTextOrNull(std::ostream& out, const std::optional<std::string>& text) {
  if (text) {
    WriteJsonText(out, *text);
  } else {
    out << "null";
  }
}

}  // namespace mapping
