// The resource details for the browsing tests, written through the store's
// record class, and the browse entries read back as plain values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/database.h"

namespace tfs::browse_rows {

// Commits when it returns.
void SetResourceDetails(tf::dao::Database& database, std::string_view resource, std::string_view dcom_address,
                        std::string_view instance_name, DATE time_stamp);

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

}  // namespace tfs::browse_rows
