// The command's --json output read back as a document, for tests that look at
// where each value sits rather than at substrings of the text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tagfile_test {

// Empty when `text` is one JSON value (RFC 8259, strings in valid UTF-8) with
// only white space around it; else what is wrong and where.
std::string JsonProblem(std::string_view text);

// The document `text` holds; a failed expectation and null when it does not
// parse.
nlohmann::json ParseJson(std::string_view text);

// The value at a JSON pointer ("/resources/0/kind"); a failed expectation
// naming the pointer and null when the document has nothing there.
nlohmann::json At(const nlohmann::json& document, const std::string& pointer);

// The element of the array at `pointer` whose member `key` equals `value`; a
// failed expectation and an empty object when there is none.
nlohmann::json ElementWith(const nlohmann::json& document, const std::string& pointer, const std::string& key,
                           const nlohmann::json& value);

}  // namespace tagfile_test
