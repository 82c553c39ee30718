// An UPDATE over a stored query with ORDER BY, carried out so that keys
// stay unique at every step.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/dialect.h"

namespace tf::dao {

// Binds translated parameters from `first` on.
void BindParams(Statement& statement, const std::vector<sql::Value>& params, int first = 1);
// Runs translated text; answers the rows it changed itself (cascades not
// counted).
std::int64_t RunTranslated(Connection& connection, const sql::SqlText& text);

// Changes the rows of `statement` (an UPDATE over `table`, its WHERE
// already narrowed by the query's) as a change row by row in `order` would,
// and answers how many it changed. Part of the caller's atomic write.
std::int64_t CarryOrderedUpdate(Connection& connection, const TableInfo& table, sql::Statement& statement,
                                const std::vector<sql::OrderTerm>& order, bool fail_on_error);

}  // namespace tf::dao
