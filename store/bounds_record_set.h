// Array bounds, "Bounds <id>": one row per dimension of an array member.
#pragma once

#include <string>
#include <string_view>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

namespace store {

// The row buffer, one member per column in column order; a fresh row holds
// empty texts, zeros and the date zero.
struct BoundsRow {
  LONG m_ID = 0;  // the Structure row of the array member
  BYTE m_Dimension = 0;
  SHORT m_LowBound = 0;
  SHORT m_HighBound = 0;

  bool operator==(const BoundsRow&) const = default;
};

}  // namespace store

class CBoundsRecordSet : public store::CRecordSet<store::BoundsRow> {
 public:
  explicit CBoundsRecordSet(tf::dao::Database* database);

  // Creates the table under `name` (without brackets): S_OK, or
  // E_CREATETABLEFAILED adding no table.
  HRESULT CreateTable(std::string_view name) noexcept;
  // The table as created under `name`.
  static tf::dao::TableDefInfo Layout(std::string_view name);
};

}  // namespace tfs
