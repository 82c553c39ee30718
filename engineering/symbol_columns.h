// The Tag List columns that one write of a symbol names, whichever face of
// the symbol table the caller used. A column without a value is not written
// by an update, and written at its zero (empty text, 0, the date zero) by an
// add.
#pragma once

#include <optional>
#include <string>

#include "store/tag_list_record_set.h"
#include "tfplatform/com/variant.h"

namespace tfs {

struct SymbolColumns {
  std::optional<std::string> address;  // UTF-8, as given
  std::optional<std::string> block_type;
  std::optional<std::string> connection;
  // The 32-bit arguments as given; a byte column keeps their low 8 bits.
  std::optional<LONG> data_type;
  std::optional<LONG> source;
  std::optional<LONG> visible;
  std::optional<LONG> access;
  std::optional<DATE> time_stamp;
  std::optional<double> eu_hi;
  std::optional<double> eu_lo;
};

// The columns an attribute call names: for each known identifier the value
// at its index, converted to the column's type (the last occurrence of an
// identifier wins); unknown identifiers are ignored. A text whose pointer is
// null and an integer 0 name no change and leave their column out; a Time
// Stamp, EUHi or EULo counts whenever its identifier is there. S_OK;
// E_INVALIDARG for arrays that do not pair, a value that does not convert
// or a time stamp that is no valid date (nothing is to be written then);
// E_OUTOFMEMORY.
HRESULT ReadSymbolAttributes(const VARIANT& ids, const VARIANT& values, SymbolColumns& columns) noexcept;

// Sets in `row` the members of the columns that have a value.
void SetSymbolColumns(const SymbolColumns& columns, store::TagListRow& row);

// The value of the column that attribute identifier `id` names, in the
// column's variant type; an empty variant for an unknown identifier.
// Raises std::bad_alloc when memory runs out.
void AttributeOfRow(const store::TagListRow& row, LONG id, VARIANT& out);

}  // namespace tfs
