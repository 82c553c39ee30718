#include "engineering/symbol_address.h"

namespace tfs {

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

void ReplacePrefix(std::string& text, std::string_view prefix, std::string_view replacement) {
  if (text.starts_with(prefix)) text.replace(0, prefix.size(), replacement);
}

}  // namespace

std::string WithoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') result += c;
  }
  return result;
}

std::string NormalizedAddress(std::string_view address) {
  std::string text = WithoutBlanks(address);
  // In this order: "PI" is tested after "I" has had its turn, so "PIW0"
  // becomes "PEW0" only through the last rule.
  ReplacePrefix(text, "I", "E");
  ReplacePrefix(text, "Q", "A");
  ReplacePrefix(text, "PQ", "PA");
  ReplacePrefix(text, "PI", "PE");
  return text;
}

}  // namespace tfs
