// The rows of a CSV file (RFC 4180) read one at a time: fields separated by
// commas, a field with a comma, quote or line break in double quotes with a
// quote inside doubled, lines ending with LF or CR LF. A UTF-8 byte order
// mark before the first row is skipped. Written by hand: Debian has no CSV
// library that we want to depend on.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace mapping {

struct CsvCell {
  std::string text;
  bool quoted = false;  // "" is the empty text, an empty unquoted cell is none

  bool IsNone() const { return !quoted && text.empty(); }
};

struct CsvRow {
  std::size_t line = 0;  // the physical line where the row starts (1 first)
  std::vector<CsvCell> cells;
};

// What keeps a row from being read; `line` is where the row starts, `cell`
// the index of the cell at fault or npos.
struct CsvSyntaxError {
  std::size_t line;
  std::size_t cell;
  std::string reason;
};

class CsvRowReader {
 public:
  // Rows longer than `max_cells` cells or with a cell longer than
  // `max_cell_bytes` are refused while they are read, so that a row never
  // grows past these.
  CsvRowReader(std::istream& input, std::size_t max_cells, std::size_t max_cell_bytes);

  // The next row; false at the end of the input. Throws CsvSyntaxError.
  bool Next(CsvRow& row);

 private:
  int Get();

  std::streambuf* input_;
  std::size_t max_cells_;
  std::size_t max_cell_bytes_;
  std::size_t line_ = 1;
  bool started_ = false;
  std::string pending_;  // bytes read ahead at the start (a byte order mark that was none)
};

}  // namespace mapping
