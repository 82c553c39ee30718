// Rows a record set has read: a block of consecutive rows of the set, each a
// rowid and a fixed number of cells, in the set's order.
//
// The cells keep SQLite's storage class and value; texts (and blobs) live in
// one byte arena per block. Clearing keeps the capacity, so a walk that
// refills the same block allocates nothing once the block has grown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace tf::dao::rs {

// 24 bytes: a batch of a wide table is copied cell by cell, so the size
// counts. Which member of the union holds the value follows `storage`.
struct Cell {
  int storage = 0;           // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
  std::uint32_t length = 0;  // texts: bytes in the arena
  union {
    std::int64_t integer = 0;  // SQLITE_INTEGER
    double real;               // SQLITE_FLOAT
    std::uint32_t offset;      // texts: where they start in the arena
  };
};

class RowBlock {
 public:
  // Empties the block for rows of `width` cells.
  void Clear(int width);
  // Makes room for `rows` rows without reallocating while they are appended.
  void Reserve(int rows);
  int size() const { return static_cast<int>(rowids_.size()); }
  bool empty() const { return rowids_.empty(); }
  int Width() const { return width_; }

  std::int64_t Rowid(int row) const { return rowids_[static_cast<std::size_t>(row)]; }
  const Cell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)];
  }
  std::string_view Text(const Cell& cell) const { return std::string_view(arena_).substr(cell.offset, cell.length); }

  // Appends the row `statement` stands on: its column 0 is the rowid, columns
  // 1 .. width the cells.
  void AppendFrom(sqlite3_stmt* statement);
  // Appends row `row` of `other` (of the same width).
  void AppendRow(const RowBlock& other, int row);
  // Puts the rows in the opposite order (a backward fetch arrives reversed).
  void Reverse();

  // Whether no row of the set comes before the first row of the block, and
  // after its last. False means "not known".
  bool at_start = false;
  bool at_end = false;

 private:
  std::uint32_t AppendBytes(const void* bytes, std::size_t length);

  int width_ = 0;
  std::vector<std::int64_t> rowids_;
  std::vector<Cell> cells_;
  std::string arena_;
};

}  // namespace tf::dao::rs
