#include "core/schema_upgrade.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "store/table_layout.h"
#include "store/table_names.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/recordset.h"

namespace tfs {

namespace {

using tf::dao::DaoError;
using tf::dao::ErrorNumber;
using tf::dao::FieldType;

constexpr std::string_view kStructurePrefix = "Structure";
constexpr std::string_view kTagListPrefix = "Tag List";
// "Structure " and the resource's name after it, in characters.
constexpr std::size_t kStructureWordCharacters = 10;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Whether the table has no such column: the engine answers the question with
// its item-not-found error. Any other error is raised.
bool LacksColumn(tf::dao::Database& database, const std::string& table, std::string_view column) {
  try {
    database.Field(table, column);
    return false;
  } catch (const DaoError& error) {
    if (error.Number() == ErrorNumber::kItemNotFound) return true;
    throw;
  }
}

// The table's name as it may stand inside square brackets in SQL text: a
// name holding the closing bracket cannot, and is not named in SQL at all.
std::string BracketedName(const std::string& table) {
  if (table.find(']') != std::string::npos)
    throw DaoError(ErrorNumber::kInvalidName, "'" + table + "' cannot be named in a statement.");
  return store::Bracketed(table);
}

// Adds a double column and sets it to 0.0 in every existing row.
void AddZeroedDoubleColumn(tf::dao::Database& database, const std::string& table, std::string_view column) {
  if (!LacksColumn(database, table, column)) return;
  database.CreateField(table, store::Column(column, FieldType::kDouble, 0));
  const std::string sql = "SELECT [Data Type], [" + std::string(column) + "] FROM " + BracketedName(table);
  std::unique_ptr<tf::dao::Recordset> rows = database.OpenRecordset(sql);
  const int index = rows->FieldIndex(column);
  while (!rows->IsEOF()) {
    rows->Edit();
    rows->SetValue(index, tf::dao::Value::Double(0.0));
    rows->Update();
    rows->MoveNext();
  }
  rows->Close();
}

void AddByteColumn(tf::dao::Database& database, const std::string& table, std::string_view column) {
  if (LacksColumn(database, table, column)) database.CreateField(table, store::Column(column, FieldType::kByte, 0));
}

// Runs one step of the column upgrade; its engine or memory error is dropped.
template <typename Step>
void DroppingErrors(Step step) {
  try {
    step();
  } catch (const DaoError&) {
  } catch (const std::bad_alloc&) {
  }
}

void UpgradeColumns(tf::dao::Database& database, const std::string& table) {
  DroppingErrors([&] { AddZeroedDoubleColumn(database, table, "EUHi"); });
  DroppingErrors([&] { AddZeroedDoubleColumn(database, table, "EULo"); });
  DroppingErrors([&] { AddByteColumn(database, table, "Updated"); });
}

void EnsureRelation(tf::dao::Database& database, const std::string& table) {
  const std::string resource = table.substr(tf::Utf8PrefixLength(table, kStructureWordCharacters));
  bool missing = false;
  try {
    database.Relation(store::RelationName(resource));
  } catch (const DaoError&) {
    missing = true;
  } catch (const std::bad_alloc&) {
    // The question failed otherwise: dropped.
  }
  if (missing) database.CreateRelation(store::StructureBoundsRelation(resource));
}

}  // namespace

void UpgradeTagFileSchema(tf::dao::Database& database) {
  std::vector<std::string> tables;
  const int count = database.TableDefCount();
  tables.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) tables.push_back(database.TableDef(i).name);

  for (const std::string& table : tables) {
    const bool structure = StartsWith(table, kStructurePrefix);
    if (structure || StartsWith(table, kTagListPrefix)) UpgradeColumns(database, table);
    if (structure) EnsureRelation(database, table);
  }
}

}  // namespace tfs
