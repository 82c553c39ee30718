// JSON texts and numbers as the JSON mapping file writes them.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace mapping {

// A JSON string: `text` (valid UTF-8) in quotes, with the quote, the
// backslash and the control characters escaped.
void WriteJsonText(std::ostream& out, std::string_view text);
// The same appended to `out`, for writers that hand the stream one piece of
// text per item (each call into a stream costs more than the bytes it takes).
void AppendJsonText(std::string& out, std::string_view text);
void AppendJsonTextOrNull(std::string& out, const std::optional<std::string>& text);
// A JSON string, or null.
void WriteJsonTextOrNull(std::ostream& out, const std::optional<std::string>& text);

}  // namespace mapping
