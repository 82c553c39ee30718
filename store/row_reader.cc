/*
 * Resolves each binding's column to a reader field by name, so RowReader reads by field index
 * afterwards.
 */
#include "store/row_reader.h"

#include <string>

namespace tfs::store::detail {

namespace {

// Only A to Z are folded; every other byte, multibyte UTF-8 included, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The first matching field wins; a miss raises 3265 naming the column.
int FieldNamed(const tf::dao::SnapshotReader& reader, std::string_view column) {
  for (int i = 0; i < reader.FieldCount(); ++i) {
    if (SameName(reader.Field(i).name, column)) return i;
  }
  throw tf::dao::DaoError(tf::dao::ErrorNumber::kItemNotFound,
                          "Item not found in this collection: " + std::string(column));
}

}  // namespace tfs::store::detail
