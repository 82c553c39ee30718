/*
 * Stores the header and row cells as PlainText, then prints them in aligned columns. Print first
 * measures every cell in UTF-8 characters, then pads each cell except the last to its column's
 * width plus two blanks.
 */
#include "tools/tagfile/text_table.h"

#include <algorithm>

#include "tfplatform/com/text.h"
#include "tools/tagfile/plain_text.h"

namespace tagfile {

TextTable::TextTable(std::vector<std::string> header) : header_(std::move(header)) {
  for (std::string& cell : header_) cell = PlainText(cell);
}

void TextTable::AddRow(std::vector<std::string> cells) {
  // Every row gets exactly as many cells as the header, so Print's width indexes stay in range.
  cells.resize(header_.size());
  for (std::string& cell : cells) cell = PlainText(cell);
  rows_.push_back(std::move(cells));
}

void TextTable::Print(std::ostream& out) const {
  std::vector<std::size_t> widths(header_.size());
  const auto measure = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], tf::Utf8Length(cells[i]));
  };
  measure(header_);
  for (const auto& row : rows_) measure(row);

  const auto print = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += cells[i];
      if (i + 1 < cells.size()) line.append(widths[i] - tf::Utf8Length(cells[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  };
  print(header_);
  for (const auto& row : rows_) print(row);
}

}  // namespace tagfile
