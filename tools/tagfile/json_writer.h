// The JSON output of the command-line tools: each command builds its document
// as a Json value (members stay in the order they were added) and prints it
// with JsonText, the one place that turns JSON into text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tagfile {

using Json = nlohmann::ordered_json;

// `document` indented by two blanks, with a final line end. Numbers are in
// their shortest form that reads back as the same value, non-finite ones
// null. Texts keep their characters beyond ASCII; control characters, DEL
// and the C1 controls are escaped, so no control character reaches a
// terminal, and bytes that are not valid UTF-8 become U+FFFD, so the output
// always parses.
std::string JsonText(const Json& document);

}  // namespace tagfile
