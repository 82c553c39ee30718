// A resource's symbol table, "Tag List <id>": one row per symbol.
#pragma once

#include <string>
#include <string_view>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

namespace store {

// The row buffer, one member per column in column order; a fresh row holds
// empty texts, zeros and the date zero.
struct TagListRow {
  std::string m_SymbolName;
  BYTE m_DataType = 0;
  std::string m_BlockType;  // not empty: the symbol is a block symbol, a branch
  std::string m_Address;
  BYTE m_Source = 0;  // SourceConstants
  DATE m_TimeStamp = 0.0;
  std::string m_Connection;
  BYTE m_Access = 0;   // AccessConstants
  BYTE m_Visible = 0;  // VisibleConstants
  double m_EUHi = 0.0;
  double m_EULo = 0.0;
  BYTE m_Updated = 0;  // 1 when written in the current update cycle

  bool operator==(const TagListRow&) const = default;
};

}  // namespace store

class CTagListRecordSet : public store::CRecordSet<store::TagListRow> {
 public:
  explicit CTagListRecordSet(tf::dao::Database* database);

  // Creates the table under `name` (without brackets): S_OK, or
  // E_CREATETABLEFAILED adding no table.
  HRESULT CreateTable(std::string_view name) noexcept;
  // The table as created under `name`.
  static tf::dao::TableDefInfo Layout(std::string_view name);
};

}  // namespace tfs
