// The connections over which a resource is reached, "Connection <id>".
#pragma once

#include <string>
#include <string_view>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

namespace store {

// The row buffer, one member per column in column order; a fresh row holds
// empty texts, zeros and the date zero.
struct ConnectionRow {
  std::string m_Connection;
  std::string m_DefaultConnection;  // "True" or "False"

  bool operator==(const ConnectionRow&) const = default;
};

}  // namespace store

class CConnectionRecordSet : public store::CRecordSet<store::ConnectionRow> {
 public:
  explicit CConnectionRecordSet(tf::dao::Database* database);

  // Creates the table under `name` (without brackets): S_OK, or
  // E_CREATETABLEFAILED adding no table.
  HRESULT CreateTable(std::string_view name) noexcept;
  // The table as created under `name`.
  static tf::dao::TableDefInfo Layout(std::string_view name);
};

}  // namespace tfs
