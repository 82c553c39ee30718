/*
 * Answers whether the Lookup Table has a row for an element name. It opens a filtered forward-only
 * recordset inside an operation scope and reads its record count; any exception turns into false.
 */
#include "namespace/lookup_table_rows.h"

#include <memory>
#include <string>

#include "store/sql_text.h"
#include "store/table_names.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"

namespace tfs {

bool LookupTableHolds(tf::dao::Database* database, std::string_view element_name) noexcept {
  if (database == nullptr) return false;
  try {
    tf::dao::OperationScope scope(database);
    // The element name is escaped by QuoteSqlText before it goes between the quotes of the
    // literal.
    const std::string sql = "SELECT * FROM " + store::Bracketed(store::kLookupTableName) + " WHERE ElementName = '" +
                            QuoteSqlText(element_name) + "'";
    std::unique_ptr<tf::dao::Recordset> rows =
        database->OpenRecordset(sql, tf::dao::dbOpenDynaset, tf::dao::dbForwardOnly);
    // A filtered set counts the rows visited: 1 on opening when any matches.
    const long count = rows->RecordCount();
    rows->Close();
    return count > 0;
  } catch (...) {
    return false;
  }
}

}  // namespace tfs
