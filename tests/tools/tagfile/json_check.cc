/*
 * Reads the command's JSON output back with nlohmann::json for gtest checks. Each helper turns a
 * parse error, a missing pointer or a missing array element into a failed expectation. It then
 * returns a neutral value, null or an empty object, so the test carries on and later lookups fail
 * with their own message.
 */
#include "tests/tools/tagfile/json_check.h"

#include <gtest/gtest.h>

namespace tagfile_test {

std::string JsonProblem(std::string_view text) {
  try {
    // The parsed value is dropped; only whether parse throws matters here.
    const nlohmann::json parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return error.what();
  }
  return {};
}

nlohmann::json ParseJson(std::string_view text) {
  const std::string problem = JsonProblem(text);
  if (!problem.empty()) {
    ADD_FAILURE() << "not one JSON value: " << problem << "\n" << text;
    return nullptr;
  }
  return nlohmann::json::parse(text);
}

nlohmann::json At(const nlohmann::json& document, const std::string& pointer) {
  const nlohmann::json::json_pointer where(pointer);
  if (!document.contains(where)) {
    ADD_FAILURE() << "nothing at " << pointer << " in\n" << document.dump(2);
    return nullptr;
  }
  return document.at(where);
}

nlohmann::json ElementWith(const nlohmann::json& document, const std::string& pointer, const std::string& key,
                           const nlohmann::json& value) {
  const nlohmann::json array = At(document, pointer);
  // When At has already failed, it returned null, which is no array, so this adds a second failure
  // that names the key.
  if (array.is_array()) {
    for (const nlohmann::json& element : array) {
      if (element.is_object() && element.contains(key) && element.at(key) == value) return element;
    }
  }
  ADD_FAILURE() << "no element with " << key << " = " << value.dump() << " in the array at " << pointer << " of\n"
                << document.dump(2);
  return nlohmann::json::object();
}

}  // namespace tagfile_test
