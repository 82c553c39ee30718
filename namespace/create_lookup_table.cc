#include "namespace/create_lookup_table.h"

#include <string>

#include "core/tag_file_server.h"
#include "store/lookup_table.h"
#include "store/table_names.h"
#include "tfplatform/dao/operation_scope.h"

HRESULT CreateLookUpTable(CTagFileServer2& server) noexcept {
  tf::dao::Database* database = server.Database();
  if (database == nullptr) return S_OK;
  try {
    tf::dao::OperationScope scope(database);
    try {
      database->DeleteTableDef(store::kLookupTableName);
    } catch (...) {
      // A missing table (or any other failure to drop it) is no failure here.
    }
    CLookupTable table(database);
    (void)table.CreateTable(store::kLookupTableName);
    // TODO(runtime name space): fill the table from the resources' tables.
  } catch (...) {
    // Ends the generation; what was written stays.
  }
  return S_OK;
}
