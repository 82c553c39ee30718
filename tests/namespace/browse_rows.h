// Rows for the browsing tests, written through the store's record classes,
// and the browse entries read back as plain values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/database.h"

namespace browse_rows {

// Each commits when it returns. Zero numbers and empty texts stay null.
void SetResourceDetails(tf::dao::Database& database, std::string_view resource, std::string_view dcomAddress,
                        std::string_view instanceName, DATE timeStamp);
void AddSymbol(tf::dao::Database& database, std::string_view resource, const store::TagListRow& row);
void AddMember(tf::dao::Database& database, std::string_view resource, const store::StructureRow& row);
void AddBounds(tf::dao::Database& database, std::string_view resource, LONG id, BYTE dimension, SHORT low, SHORT high);

// One browse entry as the host reads it.
struct Entry {
  std::wstring name;
  LONG kind = 0;
  LONG flags = 0;
  VARTYPE slot4 = VT_NULL;
  VARTYPE slot5 = VT_NULL;
  std::vector<tf::Variant> attributes;
};
// Checks the entry's shape (an array of six variants from 1, attributes from
// 1) with gtest expectations and reads it.
Entry ReadEntry(const VARIANT& entry);
std::wstring TextOf(const tf::Variant& value);

}  // namespace browse_rows
