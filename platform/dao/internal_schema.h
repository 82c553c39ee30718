// The layer's own tables, triggers and indexes inside a database file, and
// the process-wide list of declared extra indexes.
//
// Internal tables (never listed as table definitions):
//   __tf_tables(seq, name)            the system's tables in creation order
//   __tf_fields(tbl, pos, name, type, size, attributes, required,
//               allow_zero_length)    columns as appended, by position
//   __tf_indexes(tbl, pos, name, fields, is_primary, is_unique,
//                is_required, ignore_nulls, clustered)
//                                     indexes as appended; `fields` holds
//                                     EncodeIndexFields' text
//   __tf_relations(name, tbl, foreign_tbl, field, foreign_field, attributes)
//   __tf_queries(name, sql)           stored queries, in the engine's dialect
//   __tf_counts(id, tbl, n)           row counts kept by triggers, which
//                                     name the row by its id
// Names in them compare without regard to case (NOCASE), as SQLite
// compares the names of tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/connection.h"
#include "tfplatform/dao/schema.h"

namespace tf::dao {

inline constexpr const char* kTablesTable = "__tf_tables";
inline constexpr const char* kFieldsTable = "__tf_fields";
inline constexpr const char* kIndexesTable = "__tf_indexes";
inline constexpr const char* kRelationsTable = "__tf_relations";
inline constexpr const char* kQueriesTable = "__tf_queries";
inline constexpr const char* kCountsTable = "__tf_counts";

bool IsInternalName(std::string_view name);
// Whether the file holds that internal table (an older file opened
// read-only may lack it).
bool HasInternalTable(Connection& connection, const char* table);

// Creates what a writable database lacks: the internal tables, the row-count
// triggers (and counts) of every table of the system, the declared extra
// indexes of the tables they apply to. Writes nothing when nothing lacks.
void UpgradeInternalSchema(Connection& connection);

// Row counting for one table: its two triggers and its counts row (set to
// the table's present row count). Part of the caller's write.
void AddRowCounting(Connection& connection, std::string_view table);
// Only the delete trigger (and a counts row of 0), for a table whose counting
// starts later: a table with a trigger is never emptied by SQLite's
// truncation, which would bypass the update hook record sets rely on. Its
// count is wrong until AddRowCounting sets it.
void AddDeleteCounting(Connection& connection, std::string_view table);
std::string CountTriggerName(std::string_view table, bool insert);

// Creates the declared extra indexes that apply to `table` and are missing
// (an index whose columns the table lacks is left out). Part of the
// caller's write.
void AddExtraIndexes(Connection& connection, std::string_view table);
std::string ExtraIndexName(std::string_view table, std::string_view suffix);
// Drops the declared extra indexes of `table` that exist (for a fill that
// builds them again afterwards). Part of the caller's write.
void DropExtraIndexes(Connection& connection, std::string_view table);

// The process-wide declarations (Engine::DeclareExtraIndex). A declaration
// with the same prefix and suffix replaces the earlier one.
void RegisterExtraIndex(ExtraIndex index);
std::vector<ExtraIndex> DeclaredExtraIndexes();

// Index fields as one text: for each field "A" or "D" (ascending or
// descending), the byte length of the name, ":" and the name.
std::string EncodeIndexFields(const std::vector<IndexField>& fields);
std::vector<IndexField> DecodeIndexFields(std::string_view text);

}  // namespace tf::dao
