#include "store/bounds_writer.h"

#include <cstdint>
#include <string>

#include "store/bounds_record_set.h"
#include "store/table_names.h"
#include "tfplatform/dao/dao_error.h"

namespace tfs::store {

namespace {

// The low 16 bits of `value` read as a signed 16-bit number.
SHORT Low16Bits(LONG value) { return static_cast<SHORT>(static_cast<std::uint16_t>(value)); }

// Drops an AddNew or Edit that a failure interrupted.
void AbandonRow(CBoundsRecordSet& rows) noexcept {
  try {
    rows.CancelUpdate();
  } catch (...) {
    // Nothing was being edited.
  }
}

}  // namespace

void WriteMemberBounds(tf::dao::Database& database, std::string_view resource_id, LONG member_id,
                       std::span<const LONG> low_bounds, std::span<const LONG> high_bounds) {
  if (high_bounds.size() < low_bounds.size()) {
    throw tf::dao::DaoError(tf::dao::ErrorNumber::kGeneric, "A dimension has a low bound and no high bound.");
  }
  CBoundsRecordSet rows(&database);
  rows.Open("Select * FROM " + BracketedTableName(ResourceTable::kBounds, resource_id) +
            " WHERE [ID] = " + std::to_string(member_id));
  const bool had_rows = !rows.IsEOF();
  for (std::size_t i = 0; i < low_bounds.size(); ++i) {
    const auto dimension = static_cast<BYTE>((i + 1) & 0xff);
    try {
      if (had_rows && rows.FindFirst("[Dimension] = " + std::to_string(dimension))) {
        rows.Edit();
      } else {
        rows.AddNew();
        rows.m_ID = member_id;
        rows.m_Dimension = dimension;
      }
      rows.m_LowBound = Low16Bits(low_bounds[i]);
      rows.m_HighBound = Low16Bits(high_bounds[i]);
      // Every column is written, zeros as zeros.
      rows.SetAllFieldsNull(false);
      rows.SetAllFieldsDirty();
      rows.Update();
    } catch (...) {
      AbandonRow(rows);
      throw;
    }
  }
}

}  // namespace tfs::store
