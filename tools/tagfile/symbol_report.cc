/*
 * Formats SymbolProperties and BlockProperties either as JSON objects or as text for people. Coded
 * columns (data type, source, visible, access) are looked up as words. JSON carries both the
 * number and the word, or null when there is no word. A single record shows "N (WORD)", and a
 * table cell shows the word, or the number when there is none. Dates go through DateText, passed
 * true for JSON and false for text. Doubles use the shortest form that reads back to the same
 * value.
 */
#include "tools/tagfile/symbol_report.h"

#include <charconv>
#include <iterator>
#include <string>

#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/symbol_values.h"
#include "tools/tagfile/text_table.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// An empty word means the code has no name, and it becomes JSON null.
Json WordOrNull(const std::string& word) { return word.empty() ? Json() : Json(word); }

// "4 (WORD)", or the number alone when it has no name.
std::string Coded(LONG code, const std::string& word) {
  // Code 4 with word "X" gives "4 (X)"; with an empty word it gives just "4".
  return word.empty() ? std::to_string(code) : std::to_string(code) + " (" + word + ")";
}

std::string Number(double value) {
  char text[64];
  // std::to_chars without a format gives the shortest text that round-trips, so 100.0 gives "100"
  // and 0.1 gives "0.1". 64 bytes holds any double.
  const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), value);
  return std::string(std::begin(text), end.ptr);
}

// Values start after the two-space indent plus 15 columns. An empty value prints the label alone,
// with no trailing spaces. Values pass through PlainText and labels do not.
void PrintProperty(std::ostream& out, std::string_view label, const std::string& value) {
  constexpr std::size_t kValueColumn = 15;
  out << "  " << label;
  if (!value.empty()) out << std::string(kValueColumn - label.size(), ' ') << PlainText(value);
  out << '\n';
}

}  // namespace

// Coded columns appear twice: the raw number, and the word or null under a "...Name" key.
Json SymbolJson(const SymbolProperties& symbol) {
  return {{"name", symbol.name},
          {"address", symbol.address},
          {"dataType", symbol.data_type},
          {"typeName", WordOrNull(DataTypeName(symbol.data_type))},
          {"blockType", symbol.block_type},
          {"timeStamp", DateText(symbol.time_stamp, true)},
          {"source", symbol.source},
          {"sourceName", WordOrNull(SourceWord(symbol.source))},
          {"connection", symbol.connection},
          {"visible", symbol.visible},
          {"visibleName", WordOrNull(VisibleWord(symbol.visible))},
          {"access", symbol.access},
          {"accessName", WordOrNull(AccessWord(symbol.access))},
          {"euHi", symbol.eu_high},
          {"euLo", symbol.eu_low}};
}

Json BlockJson(const BlockProperties& block) {
  return {{"blockType", block.block_type},
          {"tagName", block.tag_name},
          {"size", block.size},
          {"timeStamp", DateText(block.time_stamp, true)}};
}

// Times are shown with DateText passed false, unlike the JSON form.
void PrintSymbol(std::ostream& out, const SymbolProperties& symbol) {
  out << PlainText(symbol.name) << '\n';
  PrintProperty(out, "Address", symbol.address);
  PrintProperty(out, "Data Type", Coded(symbol.data_type, DataTypeName(symbol.data_type)));
  PrintProperty(out, "Block Type", symbol.block_type);
  PrintProperty(out, "Time Stamp", DateText(symbol.time_stamp, false));
  PrintProperty(out, "Source", Coded(symbol.source, SourceWord(symbol.source)));
  PrintProperty(out, "Connection", symbol.connection);
  PrintProperty(out, "Visible", Coded(symbol.visible, VisibleWord(symbol.visible)));
  PrintProperty(out, "Access", Coded(symbol.access, AccessWord(symbol.access)));
  PrintProperty(out, "EU High", Number(symbol.eu_high));
  PrintProperty(out, "EU Low", Number(symbol.eu_low));
}

void PrintSymbols(std::ostream& out, const std::vector<SymbolProperties>& symbols) {
  if (symbols.empty()) return;
  TextTable table(
      {"SYMBOL", "ADDRESS", "TYPE", "ACCESS", "VISIBLE", "SOURCE", "CONNECTION", "EU LOW", "EU HIGH", "TIME STAMP"});
  // Shows the word alone when there is one, unlike Coded, which keeps the number as well.
  const auto word_or_code = [](LONG code, const std::string& word) {
    return word.empty() ? std::to_string(code) : word;
  };
  for (const SymbolProperties& symbol : symbols) {
    table.AddRow({symbol.name, symbol.address, word_or_code(symbol.data_type, DataTypeName(symbol.data_type)),
                  word_or_code(symbol.access, AccessWord(symbol.access)),
                  word_or_code(symbol.visible, VisibleWord(symbol.visible)),
                  word_or_code(symbol.source, SourceWord(symbol.source)), symbol.connection, Number(symbol.eu_low),
                  Number(symbol.eu_high), DateText(symbol.time_stamp, false)});
  }
  table.Print(out);
}

void PrintBlock(std::ostream& out, const BlockProperties& block) {
  out << PlainText(block.block_type) << '\n';
  PrintProperty(out, "Tag Name", block.tag_name);
  PrintProperty(out, "Size", std::to_string(block.size));
  PrintProperty(out, "Time Stamp", DateText(block.time_stamp, false));
}

// Prints nothing for an empty list, so any "no blocks" message is left to the caller.
void PrintBlocks(std::ostream& out, const std::vector<BlockProperties>& blocks) {
  if (blocks.empty()) return;
  TextTable table({"BLOCK", "TAG NAME", "SIZE", "TIME STAMP"});
  for (const BlockProperties& block : blocks) {
    table.AddRow({block.block_type, block.tag_name, std::to_string(block.size), DateText(block.time_stamp, false)});
  }
  table.Print(out);
}

}  // namespace tagfile
