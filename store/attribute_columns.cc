#include "store/attribute_columns.h"

#include <utility>

#include "store/data_types.h"

namespace tfs::store {

namespace {

// Sets a member and marks its column to be written with it (an empty text
// is written as null).
template <class Rows, class Row, class T, class V>
void Put(Rows& rows, T Row::*member, V&& value) {
  rows.*member = static_cast<T>(std::forward<V>(value));
  rows.SetFieldNull(member, false);
  rows.SetFieldDirty(member);
}

// A byte column keeps the low 8 bits of the 32-bit value.
BYTE LowByte(LONG value) { return static_cast<BYTE>(value & 0xff); }

// The columns both tables have, in the order an edit writes them, the
// engineering range after the Data Type it is checked against.
template <class Rows>
void PutSharedColumns(Rows& rows, const RememberedAttributes& values, bool clamp_range) {
  using Row = typename Rows::RowType;
  if (values.access) Put(rows, &Row::m_Access, LowByte(*values.access));
  if (values.address) Put(rows, &Row::m_Address, *values.address);
  if (values.block_type) Put(rows, &Row::m_BlockType, *values.block_type);
  if (values.connection) Put(rows, &Row::m_Connection, *values.connection);
  if (values.data_type) Put(rows, &Row::m_DataType, LowByte(*values.data_type));
  // The row's Data Type as it stands after this edit.
  const LONG data_type = rows.m_DataType;
  if (values.eu_low) {
    double low = *values.eu_low;
    if (clamp_range && low < DefaultEuLow(data_type)) low = DefaultEuLow(data_type);
    Put(rows, &Row::m_EULo, low);
  }
  if (values.eu_high) {
    double high = *values.eu_high;
    if (clamp_range && high > DefaultEuHigh(data_type)) high = DefaultEuHigh(data_type);
    Put(rows, &Row::m_EUHi, high);
  }
}

void PutTagListColumns(CTagListRecordSet& rows, const RememberedAttributes& values, bool clamp_range) {
  PutSharedColumns(rows, values, clamp_range);
  if (values.time_stamp) Put(rows, &TagListRow::m_TimeStamp, *values.time_stamp);
  if (values.visible) Put(rows, &TagListRow::m_Visible, LowByte(*values.visible));
  Put(rows, &TagListRow::m_Updated, BYTE{1});
}

void PutStructureColumns(CStructureRecordSet& rows, const RememberedAttributes& values, bool clamp_range) {
  PutSharedColumns(rows, values, clamp_range);
  if (values.visible) Put(rows, &StructureRow::m_Visible, LowByte(*values.visible));
  if (values.size) Put(rows, &StructureRow::m_Size, *values.size);
  if (values.offset) Put(rows, &StructureRow::m_Offset, *values.offset);
}

// Array Dims as the bounds lists give it: kMaxBoundsDimensions at most.
BYTE ArrayDims(const RememberedAttributes& values) { return static_cast<BYTE>(values.DimensionCount() & 0xff); }

}  // namespace

void SetNewTagListRow(CTagListRecordSet& rows, const std::string& symbol_name, const RememberedAttributes& values) {
  Put(rows, &TagListRow::m_SymbolName, symbol_name);
  PutTagListColumns(rows, values, false);
}

void SetNewStructureRow(CStructureRecordSet& rows, LONG id, LONG level, const std::string& name,
                        const RememberedAttributes& values) {
  Put(rows, &StructureRow::m_ID, id);
  Put(rows, &StructureRow::m_Level, level);
  Put(rows, &StructureRow::m_SymbolName, name);
  PutStructureColumns(rows, values, false);
  Put(rows, &StructureRow::m_ArrayDims, ArrayDims(values));
  Put(rows, &StructureRow::m_Updated, BYTE{1});
}

void SetEditedTagListRow(CTagListRecordSet& rows, const RememberedAttributes& values) {
  rows.SetAllFieldsNull(false);
  PutTagListColumns(rows, values, true);
}

void SetEditedStructureRow(CStructureRecordSet& rows, const RememberedAttributes& values) {
  rows.SetAllFieldsNull(false);
  PutStructureColumns(rows, values, true);
  if (values.HasBothBounds()) Put(rows, &StructureRow::m_ArrayDims, ArrayDims(values));
  Put(rows, &StructureRow::m_Updated, BYTE{1});
}

}  // namespace tfs::store
