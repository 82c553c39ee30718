/*
 * Fills and copies RowBlocks. Each row adds one rowid and `width` cells; text and blob bytes go to
 * the block's arena, and the cell keeps their offset and length. AppendFrom reads the row a
 * stepped SQLite statement stands on, and AppendRow copies a row of another block, moving its
 * bytes into this arena. Reverse puts a backward fetch into set order. Clear resets the width and
 * flags but keeps the vectors' capacity.
 */
#include "platform/dao/recordset_rows.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <new>

namespace tf::dao::rs {

void RowBlock::Clear(int width) {
  width_ = width;
  rowids_.clear();
  cells_.clear();
  arena_.clear();
  at_start = false;
  at_end = false;
}

std::uint32_t RowBlock::AppendBytes(const void* bytes, std::size_t length) {
  const std::size_t offset = arena_.size();
  // Offsets are 32-bit: a block never holds 4 GB of text (a batch is at most
  // a few hundred rows).
  if (offset + length > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  // An empty text still gets an offset, the arena's current end, with length 0.
  if (length > 0) arena_.append(static_cast<const char*>(bytes), length);
  return static_cast<std::uint32_t>(offset);
}

void RowBlock::Reserve(int rows) {
  const std::size_t count = static_cast<std::size_t>(rows);
  rowids_.reserve(count);
  // Clear must set the width first, or no room is reserved for cells.
  cells_.reserve(count * static_cast<std::size_t>(width_));
}

void RowBlock::AppendFrom(sqlite3_stmt* statement) {
  // Column 0 of the statement is the rowid; the cells start at column 1.
  rowids_.push_back(sqlite3_column_int64(statement, 0));
  // The row's cells are made in place: one growth of the vector per row at
  // most (none once reserved), each cell written once.
  const std::size_t first = cells_.size();
  cells_.resize(first + static_cast<std::size_t>(width_));
  Cell* cell = cells_.data() + first;
  for (int column = 1; column <= width_; ++column, ++cell) {
    const int storage = sqlite3_column_type(statement, column);
    switch (storage) {
      case SQLITE_INTEGER:
        cell->storage = SQLITE_INTEGER;
        cell->integer = sqlite3_column_int64(statement, column);
        break;
      case SQLITE_FLOAT:
        cell->storage = SQLITE_FLOAT;
        cell->real = sqlite3_column_double(statement, column);
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const void* bytes = storage == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(statement, column))
                                                   : sqlite3_column_blob(statement, column);
        const int length = sqlite3_column_bytes(statement, column);
        // SQLite returns a null pointer for a non-empty value when it cannot allocate, so that
        // case is raised as out of memory.
        if (bytes == nullptr && length > 0) throw std::bad_alloc();
        cell->storage = storage;
        cell->length = static_cast<std::uint32_t>(length);
        cell->offset = AppendBytes(bytes, cell->length);
        break;
      }
      // Any other storage class is stored as NULL.
      default:
        cell->storage = SQLITE_NULL;
        break;
    }
  }
}

void RowBlock::AppendRow(const RowBlock& other, int row) {
  rowids_.push_back(other.Rowid(row));
  for (int column = 0; column < width_; ++column) {
    Cell cell = other.At(row, column);
    if (cell.storage == SQLITE_TEXT || cell.storage == SQLITE_BLOB) {
      // The offset points into the other block's arena, so the bytes are copied here and the
      // offset is rewritten.
      cell.offset = AppendBytes(other.arena_.data() + cell.offset, cell.length);
    }
    cells_.push_back(cell);
  }
}

void RowBlock::Reverse() {
  std::reverse(rowids_.begin(), rowids_.end());
  const std::size_t rows = rowids_.size();
  const std::size_t width = static_cast<std::size_t>(width_);
  // Rows are swapped pairwise from both ends inward: with 5 rows, 0 and 4 swap, then 1 and 3, and
  // row 2 stays.
  for (std::size_t low = 0, high = rows; low + 1 < high; ++low, --high) {
    std::swap_ranges(cells_.begin() + static_cast<std::ptrdiff_t>(low * width),
                     cells_.begin() + static_cast<std::ptrdiff_t>((low + 1) * width),
                     cells_.begin() + static_cast<std::ptrdiff_t>((high - 1) * width));
  }
}

}  // namespace tf::dao::rs
