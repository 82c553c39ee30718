// Writes the entries of a new Lookup Table in the order they are made, one
// row per entry, with the buffers a generation reuses for every row.
#pragma once

#include <string>
#include <string_view>

#include "session/settings.h"
#include "store/lookup_table_fill.h"
#include "tfplatform/dao/database.h"

namespace tfs::lookup_table {

// What every entry of one resource shares.
struct ResourceContext {
  std::string_view resource_id;
  bool symbolic = false;  // Vext Path exactly "<Symbolic>"
  const DistributionTable* distribution = nullptr;
  // The server of every entry of a resource that is not symbolic (its probe
  // text is always "Vext:").
  std::string_view vext_server;
};

class LookupEntryWriter {
 public:
  // Starts the fill of the Lookup Table (which must exist), inside a write
  // that holds the lock. Raises as the engine does.
  explicit LookupEntryWriter(tf::dao::Database* database);

  // Buffers for the caller to fill before Write; Write leaves them as they
  // are, so a caller may keep a common beginning.
  std::string element_name;
  std::string runtime_name;

  // Adds the row (element_name, runtime_name, server), Server null when
  // `server` is empty. Raises as the engine does.
  void Write(std::string_view server);
  // After the last entry: builds the table's index. Raises as the engine
  // does.
  void Finish();

 private:
  store::LookupTableFill table_;
};

}  // namespace tfs::lookup_table
