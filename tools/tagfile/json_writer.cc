#include "tools/tagfile/json_writer.h"

#include <cstdio>

namespace tagfile {

std::string JsonText(const Json& document) {
  const std::string dumped = document.dump(2, ' ', false, Json::error_handler_t::replace);
  // The dump leaves DEL and the C1 controls raw, as JSON allows. In valid
  // UTF-8 (the dump replaced what was not) the byte 0x7F is always DEL and
  // 0xC2 followed by 0x80 to 0x9F always a C1 control, and neither can occur
  // outside a string.
  std::string text;
  text.reserve(dumped.size() + 1);
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dumped[i]);
    const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0U;
    unsigned code = 0;
    if (byte == 0x7F) {
      code = byte;
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      code = next;
      ++i;
    } else {
      text += dumped[i];
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
    text += escaped;
  }
  text += '\n';
  return text;
}

}  // namespace tagfile
