// A resource's blocks, "Block <id>": one row per block.
#pragma once

#include <string>
#include <string_view>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

namespace store {

// The row buffer, one member per column in column order; a fresh row holds
// empty texts, zeros and the date zero.
struct BlockRow {
  std::string m_BlockType;
  std::string m_SymbolName;
  DATE m_TimeStamp = 0.0;

  bool operator==(const BlockRow&) const = default;
};

}  // namespace store

class CBlockRecordSet : public store::CRecordSet<store::BlockRow> {
 public:
  explicit CBlockRecordSet(tf::dao::Database* database);

  // Creates the table under `name` (without brackets): S_OK, or
  // E_CREATETABLEFAILED adding no table.
  HRESULT CreateTable(std::string_view name) noexcept;
  // The table as created under `name`.
  static tf::dao::TableDefInfo Layout(std::string_view name);
};

}  // namespace tfs
