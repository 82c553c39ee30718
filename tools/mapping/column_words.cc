/*
 * Maps the numeric codes of the data type, access, visibility and source columns to the words used
 * for them, in both directions. Each table is a fixed array searched linearly, and the public
 * lookups are thin wrappers over two helpers. Data type names match in any ASCII case; the other
 * words must match exactly. WordList joins a table's words in table order for error messages.
 */
#include "tools/mapping/column_words.h"

#include <array>

#include "tfplatform/text/ascii.h"
#include "tfserver/constants.h"

namespace mapping {
namespace {

// 25 stands for a data block symbol, 64 for a block's own row, 128 for a
// member carrying its own address.
constexpr auto kDataTypes = std::to_array<ColumnWord>({
    {TYPE_BOOL, "BOOL"},       {TYPE_BYTE, "BYTE"},     {TYPE_CHAR, "CHAR"},
    {TYPE_WORD, "WORD"},       {TYPE_INT, "INT"},       {TYPE_DWORD, "DWORD"},
    {TYPE_DINT, "DINT"},       {TYPE_REAL, "REAL"},     {TYPE_DATE, "DATE"},
    {TYPE_TOD, "TOD"},         {TYPE_TIME, "TIME"},     {TYPE_K3TIME, "K3TIME"},
    {TYPE_DT, "DT"},           {TYPE_STRING, "STRING"}, {25, "DB"},
    {TYPE_COUNTER, "COUNTER"}, {TYPE_TIMER, "TIMER"},   {TYPE_STRUCT, "STRUCT"},
    {TYPE_BLOCK, "BLOCK"},     {TYPE_SYMBOL, "SYMBOL"},
});
// The order of each table is the order WordList prints the words in messages.
constexpr auto kAccess =
    std::to_array<ColumnWord>({{ACCESS_READABLE, "r"}, {ACCESS_WRITABLE, "w"}, {ACCESS_BOTH, "rw"}});
constexpr auto kVisible = std::to_array<ColumnWord>({{ITEM_VISIBLE, "yes"}, {ITEM_NOTVISIBLE, "no"}});
constexpr auto kSource =
    std::to_array<ColumnWord>({{SOURCE_MAPPED, "mapped"}, {SOURCE_EDITED, "edited"}, {SOURCE_INSERTED, "inserted"}});

// Exact, case-sensitive match, so "R" or "Yes" is not found and gives nullopt; the first entry
// with the word wins.
std::optional<int> CodeOf(std::span<const ColumnWord> words, std::string_view word) {
  for (const ColumnWord& entry : words) {
    if (entry.word == word) return entry.code;
  }
  return std::nullopt;
}

// The first entry with the code wins; an unknown code gives an empty view, which the CSV writer
// reads as "write the number instead".
std::string_view WordOf(std::span<const ColumnWord> words, int code) {
  for (const ColumnWord& entry : words) {
    if (entry.code == code) return entry.word;
  }
  return {};
}

}  // namespace

// Each span views a namespace-scope constexpr array, so it stays valid for the whole program.
std::span<const ColumnWord> DataTypeWords() { return kDataTypes; }
std::span<const ColumnWord> AccessWords() { return kAccess; }
std::span<const ColumnWord> VisibleWords() { return kVisible; }
std::span<const ColumnWord> SourceWords() { return kSource; }

// Unlike CodeOf, this compares without regard to ASCII case, so "int", "Int" and "INT" all give
// TYPE_INT.
std::optional<int> DataTypeCode(std::string_view name) {
  for (const ColumnWord& entry : kDataTypes) {
    if (tf::text::EqualsIgnoringAsciiCase(entry.word, name)) return entry.code;
  }
  return std::nullopt;
}
std::optional<int> AccessCode(std::string_view word) { return CodeOf(kAccess, word); }
std::optional<int> VisibleCode(std::string_view word) { return CodeOf(kVisible, word); }
std::optional<int> SourceCode(std::string_view word) { return CodeOf(kSource, word); }

std::string_view DataTypeName(int code) { return WordOf(kDataTypes, code); }
std::string_view AccessWord(int code) { return WordOf(kAccess, code); }
std::string_view VisibleWord(int code) { return WordOf(kVisible, code); }
std::string_view SourceWord(int code) { return WordOf(kSource, code); }

// Example: the access table gives "r, w, rw"; an empty table gives an empty string.
std::string WordList(std::span<const ColumnWord> words) {
  std::string list;
  for (const ColumnWord& entry : words) {
    if (!list.empty()) list += ", ";
    list += entry.word;
  }
  return list;
}

}  // namespace mapping
