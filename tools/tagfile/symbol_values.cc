/*
 * Turns option text from the command line into the codes the tag file's columns hold, and turns
 * codes back into words, using the word tables of the mapping library. Each parser either returns
 * a value within its range or throws through ThrowUsage with a message that names the option and
 * quotes the refused text. WholeNumber is the shared strict integer reader: it takes the whole
 * text or nothing, so its callers only have to check ranges.
 */
#include "tools/tagfile/symbol_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "tools/mapping/column_words.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

// The code of `text` in `words`, or a usage error that lists the words.
LONG CodeOf(std::span<const mapping::ColumnWord> words, std::optional<int> code, std::string_view option,
            std::string_view text) {
  // An empty optional means the word table had no entry for the text; the message lists the
  // accepted words so the user sees the choices.
  if (!code) {
    ThrowUsage("option " + std::string(option) + " takes " + mapping::WordList(words) + ", not '" + std::string(text) +
               "'");
  }
  return *code;
}

// Returns a value only when from_chars consumes every character, so "12x", " 12", "+12" and text
// beyond long long (result_out_of_range) all give nullopt.
std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end) return std::nullopt;
  return value;
}

}  // namespace

LONG ParseDataType(std::string_view option, std::string_view text) {
  // Digits are tried first, so "25" is always read as a number and never looked up as a name. A
  // number outside 1 to 255 does not fall back to the name table; it reaches the shared error
  // below.
  if (std::optional<long long> number = WholeNumber(text)) {
    // The column is one byte; 0 stands for "no change" in an update.
    if (*number >= 1 && *number <= 255) return static_cast<LONG>(*number);
  } else {
    if (std::optional<int> code = mapping::DataTypeCode(text)) return *code;
  }
  ThrowUsage("option " + std::string(option) + " takes a data type name (BOOL, WORD, INT, REAL, ...) or a number " +
             "from 1 to 255, not '" + std::string(text) + "'");
}

std::string DataTypeName(LONG code) { return std::string(mapping::DataTypeName(code)); }

LONG ParseAccess(std::string_view option, std::string_view text) {
  return CodeOf(mapping::AccessWords(), mapping::AccessCode(text), option, text);
}
LONG ParseVisible(std::string_view option, std::string_view text) {
  return CodeOf(mapping::VisibleWords(), mapping::VisibleCode(text), option, text);
}
LONG ParseSource(std::string_view option, std::string_view text) {
  return CodeOf(mapping::SourceWords(), mapping::SourceCode(text), option, text);
}
std::string AccessWord(LONG code) { return std::string(mapping::AccessWord(code)); }
std::string VisibleWord(LONG code) { return std::string(mapping::VisibleWord(code)); }
std::string SourceWord(LONG code) { return std::string(mapping::SourceWord(code)); }

double ParseLimit(std::string_view option, std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  // isfinite refuses "inf" and "nan", which from_chars accepts; an overflowing "1e999" already
  // gives result_out_of_range.
  if (text.empty() || error != std::errc() || last != end || !std::isfinite(value)) {
    ThrowUsage("option " + std::string(option) + " needs a number such as 100 or -2.5, not '" + std::string(text) +
               "'");
  }
  return value;
}

LONG ParseWhole(std::string_view option, std::string_view text, LONG minimum) {
  const std::optional<long long> number = WholeNumber(text);
  // The upper check keeps the cast below from truncating: "3000000000" fits long long but is above
  // the largest 32-bit LONG, so it is refused.
  if (!number || *number < minimum || *number > std::numeric_limits<LONG>::max()) {
    ThrowUsage("option " + std::string(option) + " needs a whole number of at least " + std::to_string(minimum) +
               ", not '" + std::string(text) + "'");
  }
  return static_cast<LONG>(*number);
}

std::vector<std::pair<LONG, LONG>> ParseDimensions(std::string_view option, std::string_view text) {
  // ThrowUsage is [[noreturn]], so after refuse() runs, bound never reaches its cast with an empty
  // optional.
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
  // Each pass takes the text up to the next comma; with no comma left, substr(0, npos) takes the
  // rest and the loop ends after that pair. For "0:9,1:3" the result is {0,9} then {1,3}; a
  // trailing comma leaves an empty piece with no colon, which is refused.
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    const std::size_t colon = pair.find(':');
    if (colon == std::string_view::npos) refuse();
    const LONG low = bound(pair.substr(0, colon));
    // Everything after the first colon goes to bound, so "1:2:3" hands it "2:3", which bound
    // refuses.
    const LONG high = bound(pair.substr(colon + 1));
    if (low > high) refuse();
    dimensions.emplace_back(low, high);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return dimensions;
}

}  // namespace tagfile
