// The Lookup Table: one row per element name that has a precomputed runtime
// name. The Index column is numbered by the engine and not bound.
#pragma once

#include <string>
#include <string_view>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

namespace store {

struct LookupTableRow {
  std::string m_ElementName;
  std::string m_AbsoluteAddress;  // the runtime name
  std::string m_Server;

  bool operator==(const LookupTableRow&) const = default;
};

}  // namespace store

class CLookupTable : public store::CRecordSet<store::LookupTableRow> {
 public:
  explicit CLookupTable(tf::dao::Database* database);

  // Creates the table under `name` (without brackets): S_OK, or
  // E_CREATETABLEFAILED adding no table.
  HRESULT CreateTable(std::string_view name) noexcept;
  // The table as created under `name`.
  static tf::dao::TableDefInfo Layout(std::string_view name);
};

}  // namespace tfs
