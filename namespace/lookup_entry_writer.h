// Writes the entries of a new Lookup Table through its record class, one row
// per entry, with the buffers a generation reuses for every row.
#pragma once

#include <string>
#include <string_view>

#include "session/settings.h"
#include "store/lookup_table.h"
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
  // Opens the updatable cursor on the Lookup Table (which must exist).
  // Raises as the engine does.
  explicit LookupEntryWriter(tf::dao::Database* database);

  // Buffers for the caller to fill before Write; Write leaves them as they
  // are, so a caller may keep a common beginning.
  std::string element_name;
  std::string runtime_name;

  // Adds the row (elementName, runtimeName, server): every column marked to
  // be written and not null, Server null when `server` is empty. Raises as
  // the engine does.
  void Write(std::string_view server);

 private:
  CLookupTable table_;
};

}  // namespace tfs::lookup_table
