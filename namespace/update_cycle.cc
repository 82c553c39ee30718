#include "namespace/update_cycle.h"

#include <memory>
#include <string>
#include <vector>

#include "namespace/runtime_name_grammar.h"
#include "store/sql_text.h"
#include "store/table_names.h"
#include "tfplatform/com/text.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"
#include "tfplatform/dao/schema.h"

namespace tfs::update_cycle {

namespace {

constexpr std::string_view kStructurePrefix = "Structure";
constexpr std::string_view kTagListPrefix = "Tag List";

// The names of the tables, in the engine's order, that can stand in brackets
// in SQL text (a name holding "]" cannot, and is left alone). An empty list
// when the engine cannot list them.
std::vector<std::string> BracketableTableNames(tf::dao::Database& database) {
  std::vector<std::string> names;
  try {
    const int count = database.TableDefCount();
    for (int i = 0; i < count; ++i) {
      std::string name = database.TableDef(i).name;
      if (name.find(']') == std::string::npos) names.push_back(std::move(name));
    }
  } catch (...) {
    names.clear();
  }
  return names;
}

// The Vext Path of the Resource row of `resourceId`; raises as the engine
// does, 3021 when there is no such row.
std::string ReadVextPath(tf::dao::Database& database, std::string_view resource_id) {
  const std::string sql = "SELECT [Resource ID], [Vext Path] FROM " + std::string(store::kResourceTableName) +
                          " WHERE [Resource ID]='" + QuoteSqlText(resource_id) + "'";
  std::unique_ptr<tf::dao::Recordset> row = database.OpenRecordset(sql, tf::dao::dbOpenDynaset, tf::dao::dbForwardOnly);
  const int column = row->FieldIndex("Vext Path");
  std::string vext_path(row->GetText(column));
  row->Close();
  return vext_path;
}

}  // namespace

void ClearUpdateFlags(tf::dao::Database& database) noexcept {
  for (const std::string& name : BracketableTableNames(database)) {
    if (!name.starts_with(kStructurePrefix) && !name.starts_with(kTagListPrefix)) continue;
    try {
      database.Execute("UPDATE " + store::Bracketed(name) + " SET Updated=0;", tf::dao::dbFailOnError);
    } catch (...) {
      // This table stays as it was; the next one is taken.
    }
  }
}

void DeleteRelicts(tf::dao::Database& database, std::string_view resource) noexcept {
  std::string structure_name;
  std::string tag_list_name;
  try {
    structure_name = std::string(kStructurePrefix) + " " + std::string(resource);
    tag_list_name = std::string(kTagListPrefix) + " " + std::string(resource);
  } catch (...) {
    return;
  }
  // Only tables that exist and whose names match exactly are touched, so the
  // caller's text never names a table by itself.
  for (const std::string& name : BracketableTableNames(database)) {
    if (name != structure_name && name != tag_list_name) continue;
    try {
      if (runtime_name::IsSymbolicVextPath(ReadVextPath(database, resource))) continue;
      database.Execute("DELETE FROM " + store::Bracketed(name) + " WHERE Updated=0;", tf::dao::dbFailOnError);
    } catch (...) {
      // This table stays as it was; the next one is taken.
    }
  }
}

HRESULT ClearUpdateFlags(TagFileSession& session) noexcept {
  tf::dao::Database* database = session.Database();
  if (database == nullptr) return S_OK;
  try {
    tf::dao::OperationScope scope(database);
    ClearUpdateFlags(*database);
  } catch (...) {
    // Nothing to report.
  }
  return S_OK;
}

HRESULT DeleteRelicts(TagFileSession& session, BSTR resource) noexcept {
  tf::dao::Database* database = session.Database();
  if (database == nullptr) return S_OK;
  try {
    const std::string name = tf::BstrToUtf8(resource);
    tf::dao::OperationScope scope(database);
    DeleteRelicts(*database, name);
  } catch (...) {
    // Nothing to report.
  }
  return S_OK;
}

}  // namespace tfs::update_cycle
