#include "store/table_layout.h"

#include "store/store_indexes.h"
#include "tfplatform/dao/dao_error.h"
#include "tfserver/status_codes.h"

namespace tfs::store {

tf::dao::FieldInfo Column(std::string_view name, tf::dao::FieldType type, long size, long attributes) {
  tf::dao::FieldInfo field;
  field.name = name;
  field.type = type;
  field.size = size;
  field.attributes = attributes;
  return field;
}

bool HasTable(tf::dao::Database& database, std::string_view name) {
  try {
    database.TableDef(name);
    return true;
  } catch (const tf::dao::DaoError&) {
    return false;
  }
}

HRESULT CreateTableFromLayout(tf::dao::Database* database, TableLayoutFunction layout, std::string_view name) noexcept {
  if (database == nullptr) return E_CREATETABLEFAILED;
  try {
    // Normally declared by the server before it opens a tag file; declared
    // here too so that no path creates a table without them.
    static const bool kDeclared = (DeclareStoreIndexes(), true);
    (void)kDeclared;
    // The layer appends the table with its indexes in one step, or adds nothing.
    database->CreateTableDef(layout(name));
    return S_OK;
  } catch (...) {
    return E_CREATETABLEFAILED;
  }
}

}  // namespace tfs::store
