// The attribute set of a name-space item (canonical data type, access
// rights, engineering-unit range) and the filling of its values from the
// item's Tag List or Structure row.
#pragma once

#include <span>

#include "session/trace_log.h"
#include "tfplatform/com/status.h"
#include "tfplatform/com/types.h"
#include "tfplatform/com/variant.h"
#include "tfserver/constants.h"

namespace tfs {

// The attribute set every known item has, in its order.
struct AttributeDescription {
  LONG id;
  VARTYPE var_type;  // of the value GetDescription hands out
  const char* text;
};
inline constexpr AttributeDescription kItemAttributes[] = {
    {ATTRIBUTE_DATATYPE, VT_I2, "Item Canonical Data Type"},
    {ATTRIBUTE_ACCESS, VT_I4, "Item Access Rigths"},
    {ATTRIBUTE_EUHI, VT_R8, "High EU"},
    {ATTRIBUTE_EULO, VT_R8, "Low EU"},
};

// The columns of a Tag List or Structure row that the attributes come from.
struct AttributeRow {
  LONG data_type = 0;
  LONG access = 0;  // AccessConstants: 1 writable, 2 readable, 3 both
  double eu_high = 0.0;
  double eu_low = 0.0;
};

// Which row the values come from: a symbol's Tag List row traces a
// "Setting ..." line before each known identifier, a member's Structure row
// does not.
enum class AttributeLevel { kSymbol, kMember };

// The OPC access-rights bits (readable 1, writable 2) of an Access value; 0
// for a value outside AccessConstants.
LONG AccessRightsOf(LONG access);

// Fills, for each identifier ids[j] in order, attributes[j] (an array of
// VARIANT) and errors[j] (an array of LONG), both one-dimensional with
// ids.size() elements from their lower bound, writing the trace lines of each
// value. Gives S_FALSE when an element got an error (an identifier outside the
// attribute set, or the canonical type of a member of Data Type 128), else
// S_OK. Throws std::bad_alloc when an element cannot be stored: the elements
// before it stay filled.
HRESULT FillAttributes(const AttributeRow& row, AttributeLevel level, std::span<const LONG> ids, SAFEARRAY* attributes,
                       SAFEARRAY* errors, const TraceLog* trace);

}  // namespace tfs
