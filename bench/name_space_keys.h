// What the floors of the name-space figures share: the rows of a Lookup
// Table read with plain SQLite, and upper-casing as the lookup index does it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Appends `text` upper-cased to `out`: bytes below 0x80 by a table-free ASCII
// rule, any text holding another byte through the platform's locale-free
// rule (the one the lookup index uses), so that the result is always the
// index's key.
void AppendUpper(std::string& out, std::string_view text);

// The Lookup Table's rows, as the engine returns them.
struct LookupRows {
  std::vector<std::string> element_names;
  std::vector<std::string> runtime_names;
  std::vector<std::string> servers;
};
LookupRows ReadLookupRows(const std::string& path);

}  // namespace bench
