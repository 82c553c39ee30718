/*
 * Parses a line-based text of named tables into a DcfDocument. ParseDcf strips a leading UTF-8
 * byte order mark and rejects any zero byte. It then hands each line, without its newline and
 * trailing CR, to a Parser that appends to the document. A "[name]" line starts a table, and each
 * later line of comma-separated quoted cells adds a row whose cell count must match that table's
 * first row; blank lines and lines whose first non-blank is '#' are skipped. On the first error
 * the document is emptied, and the line number and message go to the optional error.
 */
#include "platform/host/dcf_parser.h"

#include <algorithm>
#include <optional>

#include "tfplatform/text/ascii.h"
#include "tfplatform/text/quoted_text.h"

namespace tf::host {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes from 0x80 up are not control bytes, so UTF-8 table names pass.
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

void SkipBlanks(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
}

// Parses one file line by line into a document.
class Parser {
 public:
  explicit Parser(DcfDocument& document) : document_(document) {}

  // false with message_ set when the line is malformed.
  bool ParseLine(std::string_view line) {
    std::size_t pos = 0;
    SkipBlanks(line, pos);
    // '#' starts a comment only as the first non-blank; after a cell it is an error.
    if (pos == line.size() || line[pos] == '#') return true;
    if (line[pos] == '[') return ParseHeader(line, pos + 1);
    if (line[pos] == '"') return ParseRow(line, pos);
    return Fail("expected a quoted cell or a [table] line");
  }

  const std::string& Message() const { return message_; }

 private:
  bool Fail(std::string message) {
    message_ = std::move(message);
    return false;
  }

  bool ParseHeader(std::string_view line, std::size_t pos) {
    // The first ']' closes the name and blanks inside are trimmed: "[ Orders ]" names Orders.
    const std::size_t close = line.find(']', pos);
    if (close == std::string_view::npos) return Fail("a table name without its closing \"]\"");
    std::size_t end = close;
    SkipBlanks(line, pos);
    while (end > pos && IsBlank(line[end - 1])) --end;
    const std::string_view name = line.substr(pos, end - pos);
    if (name.empty()) return Fail("an empty table name");
    for (char c : name)
      if (c == '[' || c == '"' || IsControl(c)) return Fail("a table name with a character it may not hold");
    std::size_t after = close + 1;
    SkipBlanks(line, after);
    if (after != line.size()) return Fail("text after a table name");
    // Find compares ignoring ASCII case, so "[orders]" after "[Orders]" is refused.
    if (document_.Find(name) != nullptr) return Fail("a second table named \"" + std::string(name) + "\"");
    // The column count stays 0 until the table's first row sets it.
    document_.tables.push_back(DcfTable{std::string(name), 0, {}});
    return true;
  }

  // A quoted cell starting at line[pos] == '"'; pos ends past the closing quote.
  std::optional<std::string> ParseCell(std::string_view line, std::size_t& pos) {
    std::string cell;
    std::string_view rest = line.substr(pos);
    const text::QuotedTextError error = text::ReadQuotedText(rest, cell, {.zero_byte_allowed = false});
    // pos moves past what ReadQuotedText consumed.
    pos = line.size() - rest.size();
    switch (error) {
      case text::QuotedTextError::kNone:
        return cell;
      case text::QuotedTextError::kBadHexEscape:
        Fail("\"\\x\" without two hex digits");
        break;
      case text::QuotedTextError::kZeroByte:
        Fail("\"\\x00\": a text may not hold a zero byte");
        break;
      case text::QuotedTextError::kUnknownEscape:
        Fail(std::string("an unknown escape \"\\") + rest.front() + "\"");
        break;
      case text::QuotedTextError::kControlCharacter:
        Fail("a control character inside a text");
        break;
      case text::QuotedTextError::kNoOpeningQuote:
      case text::QuotedTextError::kNoClosingQuote:
        Fail("a text without its closing quote");
        break;
    }
    return std::nullopt;
  }

  bool ParseRow(std::string_view line, std::size_t pos) {
    if (document_.tables.empty()) return Fail("a row before the first [table] line");
    std::vector<std::string> row;
    for (;;) {
      std::optional<std::string> cell = ParseCell(line, pos);
      if (!cell) return false;
      row.push_back(std::move(*cell));
      SkipBlanks(line, pos);
      if (pos == line.size()) break;
      if (line[pos] != ',') return Fail("text after a cell (cells are separated by \",\")");
      ++pos;
      SkipBlanks(line, pos);
      // A trailing comma, as in "\"a\",", is refused.
      if (pos == line.size() || line[pos] != '"') return Fail("a \",\" not followed by a quoted cell");
    }
    DcfTable& table = document_.tables.back();
    // The first row fixes the width: after a row of 3 cells, a row of 2 fails with "a row of 2
    // cells in a table of 3".
    if (table.rows.empty()) {
      table.columns = row.size();
    } else if (row.size() != table.columns) {
      return Fail("a row of " + std::to_string(row.size()) + " cells in a table of " + std::to_string(table.columns));
    }
    table.rows.push_back(std::move(row));
    return true;
  }

  DcfDocument& document_;
  std::string message_;
};

}  // namespace

// A linear scan that returns the first table whose name matches, ignoring ASCII case.
const DcfTable* DcfDocument::Find(std::string_view name) const {
  for (const DcfTable& table : tables)
    if (text::EqualsIgnoringAsciiCase(table.name, name)) return &table;
  return nullptr;
}

bool ParseDcf(std::string_view text, DcfDocument& document, DcfError* error) {
  // Cleared first, so no table from earlier content survives.
  document = DcfDocument{};
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

  Parser parser(document);
  std::size_t line_number = 0;
  auto fail = [&](std::string message) {
    document = DcfDocument{};
    if (error != nullptr) *error = DcfError{line_number, std::move(message)};
    return false;
  };
  if (text.find('\0') != std::string_view::npos) {
    line_number = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + text.find('\0'), '\n'));
    return fail("a zero byte");
  }
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline. A final "\n" leaves the text empty, so it adds no extra
    // empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!parser.ParseLine(line)) return fail(parser.Message());
  }
  return true;
}

}  // namespace tf::host
