// Writes the rows of a new Lookup Table in the order they are made.
#pragma once

#include <string_view>

#include "tfplatform/dao/database.h"
#include "tfplatform/dao/table_fill.h"

namespace tfs::store {

// One prepared INSERT for every row; the engine numbers the rows (Index) in
// the order they are appended, and the table's ElementName index is built
// once over all of them by Finish (see tf::dao::TableFill).
class LookupTableFill {
 public:
  // Inside a write that holds the lock, on the Lookup Table (which must
  // exist). Raises as the engine does.
  explicit LookupTableFill(tf::dao::Database& database);

  // Adds the row (element name, runtime name, server); an empty text is
  // stored as null. The texts are copied by the engine before this returns.
  // Raises as the engine does.
  void Append(std::string_view element_name, std::string_view runtime_name, std::string_view server);
  // Builds the index. Raises as the engine does.
  void Finish();

 private:
  tf::dao::TableFill fill_;
};

}  // namespace tfs::store
