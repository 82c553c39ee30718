// The attributes GetProperties reads from the row that holds an element, by
// attribute identifier (AttributeIdConstants).
//
//   identifier       value          symbol (Tag List)   member (Structure)
//   1 Data Type      VT_I4          Data Type           Data Type
//   4 Time Stamp     VT_DATE        Time Stamp          -
//   5 Access         VT_I4          Access              Access
//   102 EUHi         VT_R8          EUHi                EUHi
//   103 EULo         VT_R8          EULo                EULo
//   5000 Address     VT_BSTR        Address             Address
//   5001 Connection  VT_BSTR        Connection          Connection
//   5002 Visible     VT_I4          Visible             Visible
//   5003 Block Type  VT_BSTR        -                   Block Type
//   5007 Size        VT_I4          -                   Size
//   5008 Offset      VT_I4          -                   Offset
//
// Byte columns are zero-extended; a null text reads as the empty text, a null
// date as the date zero. Every other identifier (5004 to 5006 among them) has
// no column.
#pragma once

#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/unique_variant.h"

namespace tfs {

// `value` receives attribute `id` of the row; false (`value` untouched) when
// the row has no column for it. Throws std::bad_alloc.
bool ReadSymbolAttribute(const store::TagListRow& row, LONG id, tf::Variant& value);
bool ReadMemberAttribute(const store::StructureRow& row, LONG id, tf::Variant& value);

}  // namespace tfs
