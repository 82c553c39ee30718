// The remembered attributes of one call written into a row buffer of the
// Tag List or the Structure table: the Tag List column of each attribute for
// a symbol's row, the Structure column for a member's row. Each function
// sets the members and their marks; the caller has called AddNew or Edit
// before and calls Update after.
#pragma once

#include <string>

#include "store/attribute_arrays.h"
#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"

namespace tfs::store {

// A new symbol's row, after AddNew: Symbol Name, the Tag List column of
// every remembered attribute (Data Type, Time Stamp, Access, EUHi, EULo,
// Address, Connection, Visible, Block Type) and Updated = 1 are written,
// every other column stays null. Byte columns take the low 8 bits.
void SetNewTagListRow(CTagListRecordSet& rows, const std::string& symbol_name, const RememberedAttributes& values);

// A new member's row, after AddNew: ID, Level, Symbol Name, the Structure
// column of every remembered attribute (Data Type, Access, EUHi, EULo,
// Address, Connection, Visible, Block Type, Size, Offset), Array Dims (the
// number of low bounds when both bounds lists are remembered, else 0) and
// Updated = 1; every other column stays null.
void SetNewStructureRow(CStructureRecordSet& rows, LONG id, LONG level, const std::string& name,
                        const RememberedAttributes& values);

// An existing symbol's row, after Edit: the Tag List column of every
// remembered attribute and Updated = 1 are written, the other columns keep
// what they hold. A remembered EULo below DefaultEuLow of the row's Data
// Type (as it stands after this edit) is raised to it, a remembered EUHi
// above DefaultEuHigh lowered to it.
void SetEditedTagListRow(CTagListRecordSet& rows, const RememberedAttributes& values);

// An existing member's row, after Edit: as SetEditedTagListRow with the
// Structure columns; Array Dims is written (low 8 bits of the number of low
// bounds) when both bounds lists are remembered.
void SetEditedStructureRow(CStructureRecordSet& rows, const RememberedAttributes& values);

}  // namespace tfs::store
