// Whether the Lookup Table holds an element name, asked of the database.
#pragma once

#include <string_view>

#include "tfplatform/dao/database.h"

namespace tfs {

// Whether the Lookup Table holds a row whose ElementName equals
// `elementName` (compared as the engine compares texts, without regard to
// ASCII case). A forward-only cursor over the matching rows is counted and
// closed again; the filter is an indexed find on ElementName, whatever the
// size of the table. Any failure (a null database, an engine error, memory)
// counts as no row.
bool LookupTableHolds(tf::dao::Database* database, std::string_view element_name) noexcept;

}  // namespace tfs
