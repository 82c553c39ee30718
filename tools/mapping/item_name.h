// Names of items in the writers' messages.
#pragma once

#include <string>
#include <string_view>

namespace mapping {

// `text` with bytes that are no UTF-8 and control characters as \xHH, so
// that a message stays readable whatever the text holds.
std::string PrintableText(std::string_view text);
// PrintableText in single quotes.
std::string QuotedName(std::string_view text);

}  // namespace mapping
