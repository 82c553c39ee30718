// What the schema operations of a database share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/connection.h"
#include "tfplatform/dao/schema.h"

namespace tf::dao {

// Names of tables, indexes, relations and stored queries: not empty, at
// most 64 characters, no control character, none of . ! ` [ ], no leading
// blank, not beginning with the layer's internal prefix. Raises 3125.
void CheckObjectName(std::string_view name, const char* what);
// Names of fields: as above, and not "rowid", "_rowid_" or "oid", which
// would hide the row identity that record sets select. Raises 3125.
void CheckFieldName(std::string_view name);

bool QueryDefExists(Connection& connection, std::string_view name);
// The dialect text of a stored query, or nothing when there is none.
std::optional<std::string> StoredQuerySql(Connection& connection, std::string_view name);
// The relations in which `table` takes part, as primary or foreign table.
std::vector<RelationInfo> RelationsOf(Connection& connection, std::string_view table);
// The name of a trigger or index that carries a relation: kind "ins" and
// "upd" (on the foreign table: a related row is required), "del" and "key"
// (on the primary table: delete and update cascade or refusal), "fk" (the
// index on the foreign field).
std::string RelationObjectName(std::string_view relation, const char* kind);
// Drops every relation in which `table` takes part, with its triggers.
// Part of the caller's write.
void DropRelationsOf(Connection& connection, std::string_view table);

}  // namespace tf::dao
