// Rows for the tests of the Lookup Table and the update cycle, written
// through the store's record classes, and the Lookup Table read back.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/dao/database.h"

namespace tfs::tag_file_rows {

// A symbol and a structure member as the Lookup Table tests write them:
// connection S1\CP1, Access 3 (read/write), Visible 2, EU range 0 to 100.
store::TagListRow Symbol(std::string name, BYTE data_type, std::string address, std::string block_type = "");
store::StructureRow Member(LONG id, LONG level, std::string name, BYTE data_type, LONG size, LONG offset,
                           BYTE array_dims = 0, std::string address = "");

// Each commits when it returns. Zero numbers and empty texts stay null,
// except ID and Updated.
void AddSymbol(tf::dao::Database& database, std::string_view resource, const store::TagListRow& row);
void AddStructureRow(tf::dao::Database& database, std::string_view resource, const store::StructureRow& row);
void AddBounds(tf::dao::Database& database, std::string_view resource, LONG id, BYTE dimension, SHORT low, SHORT high);

struct Entry {
  std::string element_name;
  std::string runtime_name;
  std::string server;  // "<null>" for a null column

  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Entry& entry);

// The rows of the Lookup Table in Index order.
std::vector<Entry> LookupEntries(tf::dao::Database& database);

// The values of one column of a table in key order ("<null>" for null).
std::vector<std::string> ColumnTexts(tf::dao::Database& database, std::string_view table, std::string_view column);

}  // namespace tfs::tag_file_rows
