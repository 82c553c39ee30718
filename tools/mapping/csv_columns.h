// The columns of the CSV mapping file, in the order of its header line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mapping {

enum CsvColumn : std::size_t {
  kKindColumn,
  kResourceColumn,
  kPathColumn,
  kDataTypeColumn,
  kAddressColumn,
  kBlockTypeColumn,
  kSourceColumn,
  kConnectionColumn,
  kVisibleColumn,
  kAccessColumn,
  kEuHiColumn,
  kEuLoColumn,
  kOffsetColumn,
  kSizeColumn,
  kDimensionsColumn,
  kVextPathColumn,
  kDcomAddressColumn,
  kInstanceNameColumn,
  kMonikerColumn,
  kVersionColumn,
  kDefaultColumn,
  kCsvColumnCount,
};

inline constexpr std::array<std::string_view, kCsvColumnCount> kCsvColumnNames = {
    "kind",       "resource", "path",        "dataType",     "address", "blockType", "source",
    "connection", "visible",  "access",      "euHi",         "euLo",    "offset",    "size",
    "dimensions", "vextPath", "dcomAddress", "instanceName", "moniker", "version",   "default",
};

// Joins the names of a member's path: the block's tag name, the enclosing
// structured members, the member.
inline constexpr char kCsvPathSeparator = '\\';

}  // namespace mapping
