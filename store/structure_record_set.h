// The member trees of a resource's block symbols, "Structure <id>", in tree
// order by ID (each tree depth-first, one after the other).
#pragma once

#include <string>
#include <string_view>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

namespace store {

// The row buffer, one member per column in column order; a fresh row holds
// empty texts, zeros and the date zero.
struct StructureRow {
  LONG m_ID = 0;     // position in tree order; never filled by the engine
  LONG m_Level = 0;  // 1 for a block symbol's row, 2 for its members, ...
  std::string m_SymbolName;
  BYTE m_DataType = 0;
  std::string m_BlockType;
  LONG m_Size = 0;
  LONG m_Offset = 0;     // bits inside the parent
  BYTE m_ArrayDims = 0;  // one Bounds row per dimension
  std::string m_Address;
  std::string m_Connection;
  BYTE m_Access = 0;   // AccessConstants
  BYTE m_Visible = 0;  // VisibleConstants
  double m_EUHi = 0.0;
  double m_EULo = 0.0;
  BYTE m_Updated = 0;  // 1 when written in the current update cycle

  bool operator==(const StructureRow&) const = default;
};

}  // namespace store

class CStructureRecordSet : public store::CRecordSet<store::StructureRow> {
 public:
  explicit CStructureRecordSet(tf::dao::Database* database);

  // Creates the table under `name` (without brackets): S_OK, or
  // E_CREATETABLEFAILED adding no table.
  HRESULT CreateTable(std::string_view name) noexcept;
  // The table as created under `name`.
  static tf::dao::TableDefInfo Layout(std::string_view name);
};

}  // namespace tfs
