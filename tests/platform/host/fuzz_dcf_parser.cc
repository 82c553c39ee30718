// The distribution configuration parser on any bytes: it never crashes, and
// a document it accepts is consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/dcf_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tf::host::DcfDocument document;
  tf::host::DcfError error;
  if (!tf::host::ParseDcf(text, document, &error)) {
    if (!document.tables.empty() || error.line == 0 || error.message.empty()) std::abort();
    return 0;
  }
  for (const tf::host::DcfTable& table : document.tables) {
    if (table.name.empty() || document.Find(table.name) != &table) std::abort();
    for (const auto& row : table.rows)
      if (row.size() != table.columns || row.empty()) std::abort();
    if (table.rows.empty() && table.columns != 0) std::abort();
  }
  return 0;
}
