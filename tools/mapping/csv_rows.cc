/*
 * Splits a byte stream into CSV rows, reading the stream buffer directly one byte at a time. Get
 * hides a leading byte order mark: on the first call it reads up to three bytes, drops them if
 * they form the mark, and otherwise replays them from pending_. Next builds one row, tracking the
 * physical line so each row reports where it started even when quoted cells span lines. Size
 * limits are enforced while reading, so a bad row is refused before it grows.
 */
#include "tools/mapping/csv_rows.h"

#include <string_view>

namespace mapping {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvRowReader::CsvRowReader(std::istream& input, std::size_t max_cells, std::size_t max_cell_bytes)
    : input_(input.rdbuf()), max_cells_(max_cells), max_cell_bytes_(max_cell_bytes) {}

int CsvRowReader::Get() {
  if (!started_) {
    started_ = true;
    for (const char expected : kByteOrderMark) {
      // A stream without a buffer reads as the end of input.
      const int c = input_ == nullptr ? kEnd : input_->sbumpc();
      if (c == kEnd) break;
      pending_ += static_cast<char>(c);
      // Reading stops at the first mismatch. Example: a file starting with "ki" reads only 'k',
      // which is then replayed.
      if (static_cast<char>(c) != expected) break;
    }
    if (pending_ == kByteOrderMark) pending_.clear();
  }
  if (!pending_.empty()) {
    const auto c = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return c;
  }
  return input_ == nullptr ? kEnd : input_->sbumpc();
}

// The end is reported only when a row would start at end of input, so a final line break makes no
// extra row, but a blank line in the middle gives a row with one none cell.
bool CsvRowReader::Next(CsvRow& row) {
  row.line = line_;
  row.cells.clear();
  int c = Get();
  if (c == kEnd) return false;
  for (;;) {
    // Checked before each new cell, so a row can have at most max_cells_ cells; the error has no
    // cell index.
    if (row.cells.size() == max_cells_) {
      throw CsvSyntaxError{row.line, std::string::npos, "too many columns: more than " + std::to_string(max_cells_)};
    }
    CsvCell& cell = row.cells.emplace_back();
    const std::size_t index = row.cells.size() - 1;
    const auto append = [&](char byte) {
      if (cell.text.size() == max_cell_bytes_) {
        throw CsvSyntaxError{row.line, index, "a field longer than " + std::to_string(max_cell_bytes_) + " bytes"};
      }
      cell.text += byte;
    };
    if (c == '"') {
      cell.quoted = true;
      for (;;) {
        c = Get();
        if (c == kEnd) {
          throw CsvSyntaxError{row.line, index, "truncated row: a quoted field is open at the end of the file"};
        }
        // A doubled quote stands for one quote; any other byte after a quote ends the field, and c
        // then holds that byte.
        if (c == '"') {
          c = Get();
          if (c != '"') break;
        } else if (c == '\n') {
          // Line breaks inside a quoted field still advance line_, so the next row's line number
          // stays right.
          ++line_;
        }
        append(static_cast<char>(c));
      }
      if (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
        throw CsvSyntaxError{row.line, index, "text after the closing quote of a field"};
      }
    } else {
      while (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
        if (c == '"') throw CsvSyntaxError{row.line, index, "a quote inside a field that does not begin with one"};
        append(static_cast<char>(c));
        c = Get();
      }
    }
    // A trailing comma yields one more, empty cell at the line's end.
    if (c == ',') {
      c = Get();
      continue;
    }
    if (c == '\r') {
      // A lone CR is refused, so only LF and CR LF end a row.
      if (Get() != '\n') throw CsvSyntaxError{row.line, index, "a carriage return without a line feed"};
      c = '\n';
    }
    // The end of input after the last cell ends the row without advancing line_.
    if (c == '\n') ++line_;
    return true;
  }
}

}  // namespace mapping
