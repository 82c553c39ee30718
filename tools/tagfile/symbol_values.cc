#include "tools/tagfile/symbol_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "tfplatform/text/ascii.h"
#include "tfserver/constants.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

struct Named {
  LONG code;
  std::string_view name;
};

// The names the tag file's data types go by; 25 stands for a data block
// symbol, 64 for a block's own row, 128 for a member carrying its own address.
constexpr auto kDataTypes = std::to_array<Named>({
    {TYPE_BOOL, "BOOL"},       {TYPE_BYTE, "BYTE"},     {TYPE_CHAR, "CHAR"},
    {TYPE_WORD, "WORD"},       {TYPE_INT, "INT"},       {TYPE_DWORD, "DWORD"},
    {TYPE_DINT, "DINT"},       {TYPE_REAL, "REAL"},     {TYPE_DATE, "DATE"},
    {TYPE_TOD, "TOD"},         {TYPE_TIME, "TIME"},     {TYPE_K3TIME, "K3TIME"},
    {TYPE_DT, "DT"},           {TYPE_STRING, "STRING"}, {25, "DB"},
    {TYPE_COUNTER, "COUNTER"}, {TYPE_TIMER, "TIMER"},   {TYPE_STRUCT, "STRUCT"},
    {TYPE_BLOCK, "BLOCK"},     {TYPE_SYMBOL, "SYMBOL"},
});

constexpr auto kAccess = std::to_array<Named>({{ACCESS_READABLE, "r"}, {ACCESS_WRITABLE, "w"}, {ACCESS_BOTH, "rw"}});
constexpr auto kVisible = std::to_array<Named>({{ITEM_VISIBLE, "yes"}, {ITEM_NOTVISIBLE, "no"}});
constexpr auto kSource =
    std::to_array<Named>({{SOURCE_MAPPED, "mapped"}, {SOURCE_EDITED, "edited"}, {SOURCE_INSERTED, "inserted"}});

template <std::size_t kCount>
std::string WordOf(const std::array<Named, kCount>& table, LONG code) {
  for (const Named& entry : table) {
    if (entry.code == code) return std::string(entry.name);
  }
  return {};
}

template <std::size_t kCount>
LONG CodeOf(const std::array<Named, kCount>& table, std::string_view option, std::string_view text) {
  std::string words;
  for (const Named& entry : table) {
    if (entry.name == text) return entry.code;
    words += (words.empty() ? "" : ", ") + std::string(entry.name);
  }
  ThrowUsage("option " + std::string(option) + " takes " + words + ", not '" + std::string(text) + "'");
}

std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end) return std::nullopt;
  return value;
}

}  // namespace

LONG ParseDataType(std::string_view option, std::string_view text) {
  if (std::optional<long long> number = WholeNumber(text)) {
    // The column is one byte; 0 stands for "no change" in an update.
    if (*number >= 1 && *number <= 255) return static_cast<LONG>(*number);
  } else {
    for (const Named& entry : kDataTypes) {
      if (tf::text::EqualsIgnoringAsciiCase(entry.name, text)) return entry.code;
    }
  }
  ThrowUsage("option " + std::string(option) + " takes a data type name (BOOL, WORD, INT, REAL, ...) or a number " +
             "from 1 to 255, not '" + std::string(text) + "'");
}

std::string DataTypeName(LONG code) { return WordOf(kDataTypes, code); }

LONG ParseAccess(std::string_view option, std::string_view text) { return CodeOf(kAccess, option, text); }
LONG ParseVisible(std::string_view option, std::string_view text) { return CodeOf(kVisible, option, text); }
LONG ParseSource(std::string_view option, std::string_view text) { return CodeOf(kSource, option, text); }
std::string AccessWord(LONG code) { return WordOf(kAccess, code); }
std::string VisibleWord(LONG code) { return WordOf(kVisible, code); }
std::string SourceWord(LONG code) { return WordOf(kSource, code); }

double ParseLimit(std::string_view option, std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end || !std::isfinite(value)) {
    ThrowUsage("option " + std::string(option) + " needs a number such as 100 or -2.5, not '" + std::string(text) +
               "'");
  }
  return value;
}

LONG ParseWhole(std::string_view option, std::string_view text, LONG minimum) {
  const std::optional<long long> number = WholeNumber(text);
  if (!number || *number < minimum || *number > std::numeric_limits<LONG>::max()) {
    ThrowUsage("option " + std::string(option) + " needs a whole number of at least " + std::to_string(minimum) +
               ", not '" + std::string(text) + "'");
  }
  return static_cast<LONG>(*number);
}

std::vector<std::pair<LONG, LONG>> ParseDimensions(std::string_view option, std::string_view text) {
  const auto refuse = [&] {
    ThrowUsage("option " + std::string(option) + " needs LO:HI pairs separated by commas (0:9,1:3), each bound from " +
               "-32768 to 32767 and LO at most HI, not '" + std::string(text) + "'");
  };
  const auto bound = [&](std::string_view part) {
    const std::optional<long long> number = WholeNumber(part);
    if (!number || *number < std::numeric_limits<SHORT>::min() || *number > std::numeric_limits<SHORT>::max()) refuse();
    return static_cast<LONG>(*number);
  };
  std::vector<std::pair<LONG, LONG>> dimensions;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos) refuse();
    const LONG low = bound(pair.substr(0, colon));
    const LONG high = bound(pair.substr(colon + 1));
    if (low > high) refuse();
    dimensions.emplace_back(low, high);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return dimensions;
}

}  // namespace tagfile
