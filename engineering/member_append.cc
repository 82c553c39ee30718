#include "engineering/member_append.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "engineering/block_rows.h"
#include "engineering/caught_status.h"
#include "engineering/resource_object.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/constants.h"

namespace tfs {

namespace {

// The low 16 bits of `value` read as a signed 16-bit number.
SHORT Low16Bits(LONG value) { return static_cast<SHORT>(static_cast<std::uint16_t>(value)); }

}  // namespace

LONG AppendMember(CTFResource& resource, const NewMember& member, std::span<const ArrayDimension> dimensions) {
  tf::dao::Database& database = *resource.GetDatabase();
  // The member row and its Bounds rows go together; a member without
  // dimensions is one insert, all or nothing by itself, and spares the
  // savepoint.
  std::optional<tf::dao::WriteTransaction> write;
  if (!dimensions.empty()) write.emplace(database, tf::dao::StandardLockWait());
  // The lock is taken before the ID is chosen: from here on only this
  // connection can change the table until the write ends.
  const bool locked = database.BeginWrite(tf::dao::StandardLockWait());
  NextMemberId& next = resource.NextMemberIdAfterAppend();
  CStructureRecordSet& rows = resource.StructureRows();
  const LONG id =
      locked && next.known && next.change_counter == database.ChangeCounter() ? next.id : NextStructureId(rows, 1);
  next.known = false;
  try {
    rows.AddNew();
    rows.m_ID = id;
    rows.m_Level = member.level;
    rows.m_SymbolName = member.name;
    rows.m_DataType = static_cast<BYTE>(member.data_type & 0xff);
    rows.m_BlockType = member.block_type;
    rows.m_Size = member.size;
    rows.m_Offset = member.offset;
    rows.m_ArrayDims = static_cast<BYTE>(dimensions.size());
    rows.m_Connection = member.connection;
    rows.m_Access = static_cast<BYTE>(ACCESS_BOTH);
    rows.m_Visible = static_cast<BYTE>(ITEM_VISIBLE);
    rows.m_Updated = 1;
    // Every column is written: zeros as zeros, empty texts as null.
    rows.SetAllFieldsNull(false);
    rows.SetAllFieldsDirty();
    rows.Update();
  } catch (...) {
    AbandonEdit(rows);
    throw;
  }
  CBoundsRecordSet& bounds = resource.BoundsRows();
  BYTE number = 0;
  for (const ArrayDimension& dimension : dimensions) {
    try {
      bounds.AddNew();
      bounds.m_ID = id;
      bounds.m_Dimension = ++number;
      bounds.m_LowBound = Low16Bits(dimension.low);
      bounds.m_HighBound = Low16Bits(dimension.high);
      bounds.SetAllFieldsNull(false);
      bounds.SetAllFieldsDirty();
      bounds.Update();
    } catch (...) {
      AbandonEdit(bounds);
      throw;
    }
  }
  // Read while the lock is still held: a commit of another connection after
  // the savepoint's own commit must still move the counter past this value.
  const std::uint64_t written = locked ? database.ChangeCounter() : 0;
  if (write) write->Commit();
  // The table now holds a row more and `id` is its highest ID, above the
  // old count: the next ID is `id` + 1 by either bound of the rule.
  if (locked && id < std::numeric_limits<LONG>::max()) next = {true, written, id + 1};
  return id;
}

}  // namespace tfs
