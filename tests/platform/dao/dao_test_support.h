// Shared pieces of the engine access layer's tests: a private folder per
// test, and the table layouts of a tag file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/schema.h"

namespace tf::dao {
class Database;
}

namespace tf::dao::testing {

using TempDir = test_support::TempFolder;

// The engine number of the DaoError that `action` raises, 0 when none.
int ErrorOf(const std::function<void()>& action);

// The tables of a tag file, as the store layer creates them.
TableDefInfo ResourceTable();
TableDefInfo LookupTable();
TableDefInfo TagListTable(const std::string& resource);
TableDefInfo StructureTable(const std::string& resource);
TableDefInfo BoundsTable(const std::string& resource);
TableDefInfo BlockTable(const std::string& resource);
TableDefInfo ConnectionTable(const std::string& resource);
// The cascade relation between a resource's Structure and Bounds tables.
RelationInfo CascadeRelation(const std::string& resource);

// Runs one plain SQLite statement on a file through a connection of its
// own and returns the first column of every row as text ("NULL" for null).
std::vector<std::string> RawQuery(const std::string& file, const std::string& sql);
// Runs SQLite text (one or more statements) on the database's own
// connection; failures raise the layer's mapped DaoError.
void Sql(Database& database, const std::string& sql);
// The first column of every row of an SQLite query on the database's own
// connection, as text ("NULL" for null).
std::vector<std::string> Column(Database& database, const std::string& sql);
// A tag file's tables of one resource with the cascade relation, and
// `rows` Structure rows with IDs 1..rows (Level 1 every tenth row, else
// 2), each row whose ID is a multiple of 7 with two Bounds rows.
void MakeResource(Database& database, const std::string& resource, int rows);

// Writes `bytes` to a new file (or replaces it).
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace tf::dao::testing
