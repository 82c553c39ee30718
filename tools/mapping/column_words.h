// The words of the byte columns of a symbol and a member: data type names,
// access rights, visibility and source. The command line and the mapping
// files both name the codes by these words.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mapping {

struct ColumnWord {
  int code;
  std::string_view word;
};

// BOOL..SYMBOL, and DB (25) for a data block symbol.
std::span<const ColumnWord> DataTypeWords();
// r, w, rw (ACCESS_READABLE, ACCESS_WRITABLE, ACCESS_BOTH).
std::span<const ColumnWord> AccessWords();
// yes, no (ITEM_VISIBLE, ITEM_NOTVISIBLE).
std::span<const ColumnWord> VisibleWords();
// mapped, edited, inserted (SOURCE_MAPPED, SOURCE_EDITED, SOURCE_INSERTED).
std::span<const ColumnWord> SourceWords();

// A data type's code from its name in any ASCII case.
std::optional<int> DataTypeCode(std::string_view name);
std::optional<int> AccessCode(std::string_view word);
std::optional<int> VisibleCode(std::string_view word);
std::optional<int> SourceCode(std::string_view word);

// The word of a code; empty for a code without one (0 included).
std::string_view DataTypeName(int code);
std::string_view AccessWord(int code);
std::string_view VisibleWord(int code);
std::string_view SourceWord(int code);

// "r, w, rw": the words of a table, for messages.
std::string WordList(std::span<const ColumnWord> words);

}  // namespace mapping
