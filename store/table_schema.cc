/*
 * Turns a compile-time TableIndex into the engine's IndexInfo, copying its four flags and only its
 * first field_count fields.
 */
#include "store/table_schema.h"

namespace tfs::store {

tf::dao::IndexInfo TableIndex::Info() const {
  tf::dao::IndexInfo index;
  index.name = name;
  for (std::string_view field : Fields()) index.fields.push_back({std::string(field), false});
  index.primary = primary;
  index.unique = unique;
  index.required = required;
  index.ignore_nulls = ignore_nulls;
  return index;
}

}  // namespace tfs::store
