#include "store/structure_id_shift.h"

#include <string>

#include "store/table_names.h"

namespace tfs::store {

namespace {

// The name the shift's statement gives its descending order; it stands only
// in the statement.
constexpr const char* kShiftOrder = "SortDescend";

}  // namespace

void ShiftStructureIdsUp(tf::dao::Database& database, std::string_view resource_id, LONG first_id) {
  database.ExecuteOverQuery(
      "UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=" + std::to_string(first_id) + "));",
      kShiftOrder, "SELECT * FROM " + BracketedTableName(ResourceTable::kStructure, resource_id) + " ORDER BY ID DESC;",
      tf::dao::dbFailOnError);
}

}  // namespace tfs::store
