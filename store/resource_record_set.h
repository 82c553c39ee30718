// The Resource table: one row per resource (controller).
#pragma once

#include <string>
#include <string_view>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

namespace store {

// The row buffer, one member per column in column order; a fresh row holds
// empty texts, zeros and the date zero.
struct ResourceRow {
  std::string m_ResourceID;  // always a result of MakeSafeName
  std::string m_VextPath;
  std::string m_DCOMAddress;
  DATE m_TimeStamp = 0.0;
  std::string m_InstanceName;
  std::string m_Moniker;
  std::string m_Version;
  std::string m_DefaultResource;  // "True" or "False"
  std::string m_DirtyFlag;        // "True" or "False"

  bool operator==(const ResourceRow&) const = default;
};

}  // namespace store

class CResourceRecordSet : public store::CRecordSet<store::ResourceRow> {
 public:
  explicit CResourceRecordSet(tf::dao::Database* database);

  // Creates the table under `name` (without brackets): S_OK, or
  // E_CREATETABLEFAILED adding no table.
  HRESULT CreateTable(std::string_view name) noexcept;
  // The table as created under `name`.
  static tf::dao::TableDefInfo Layout(std::string_view name);
};

}  // namespace tfs
