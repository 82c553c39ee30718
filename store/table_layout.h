// Building a table layout and appending it as one step.
#pragma once

#include <string_view>

#include "tfplatform/com/status.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/schema.h"

namespace tfs::store {

// A column as created: name, type, size handed to the engine (it matters
// only for text columns) and field attributes. Any column may be null.
tf::dao::FieldInfo Column(std::string_view name, tf::dao::FieldType type, long size, long attributes = 0);

// Whether the engine answers for a table of that name; any failure to ask
// (no such table, a damaged file) counts as none.
bool HasTable(tf::dao::Database& database, std::string_view name);

using TableLayoutFunction = tf::dao::TableDefInfo (*)(std::string_view name);

// Creates the table that `layout` gives under `name` and appends it to the
// database: S_OK, or E_CREATETABLEFAILED when anything fails (no database,
// an engine error, memory); a failed call adds no table.
HRESULT CreateTableFromLayout(tf::dao::Database* database, TableLayoutFunction layout, std::string_view name) noexcept;

}  // namespace tfs::store
