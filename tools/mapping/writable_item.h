// What the writers refuse before they write an item: anything their readers
// would not take back as the same item. Each check throws
// std::invalid_argument naming the item and what is wrong with it.
#pragma once

#include <string_view>

#include "tools/mapping/description.h"

namespace mapping {

void CheckWritable(const ResourceDescription& resource);
void CheckWritable(const SymbolDescription& symbol, std::string_view resource);
// `separator`, when not 0, may not occur in a member's name (the CSV file
// joins member names into paths with it).
void CheckWritable(const BlockDescription& block, std::string_view resource, char separator);

}  // namespace mapping
