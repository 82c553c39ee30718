// What a mapping run changed, per kind of item, and how the map command
// shows it.
#pragma once

#include <string>

#include "tools/tagfile/json_writer.h"

namespace tagfile {

struct ItemCounts {
  long added = 0;
  long updated = 0;
  long kept = 0;  // found as the input describes them
  long removed = 0;
};

struct MappingSummary {
  ItemCounts resources;
  ItemCounts connections;
  ItemCounts symbols;
  ItemCounts blocks;
  long members_written = 0;  // members of the blocks added or updated
};

// One line per kind: "symbols: 3 added, 1 updated, 20 kept, 2 removed".
std::string SummaryText(const MappingSummary& summary);
Json SummaryJson(const MappingSummary& summary);

}  // namespace tagfile
