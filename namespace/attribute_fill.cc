/*
 * Fills the attribute and error arrays of a property or browse request from one Tag List or
 * Structure row. Each identifier's value and error go at the same offset from the attributes'
 * lower bound in both arrays. A failed store is raised as std::bad_alloc through Put. An unknown
 * identifier, or a member's symbolic data type, is recorded as an error code in its element and
 * makes the result S_FALSE instead.
 */
#include "namespace/attribute_fill.h"

#include <new>

#include "store/data_types.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

namespace {

// Any failure of SafeArrayPutElement, not only a lack of memory, is raised as std::bad_alloc, as
// the header's contract for FillAttributes states.
void Put(SAFEARRAY* array, LONG at, void* value) {
  if (FAILED(SafeArrayPutElement(array, &at, value))) throw std::bad_alloc();
}

// SafeArrayPutElement copies the variant into the array.
void PutAttribute(SAFEARRAY* attributes, LONG at, tf::Variant value) { Put(attributes, at, value.Get()); }

}  // namespace

// Maps the Tag List numbering to OPC bits: ACCESS_WRITABLE gives 2, ACCESS_READABLE gives 1 and
// ACCESS_BOTH gives 3, which is 2 | 1.
LONG AccessRightsOf(LONG access) {
  switch (access) {
    case ACCESS_WRITABLE:
      return 2;
    case ACCESS_READABLE:
      return 1;
    case ACCESS_BOTH:
      return 3;
    default:
      return 0;
  }
}

HRESULT FillAttributes(const AttributeRow& row, AttributeLevel level, std::span<const LONG> ids, SAFEARRAY* attributes,
                       SAFEARRAY* errors, const TraceLog* trace) {
  const bool symbol_level = level == AttributeLevel::kSymbol;
  LONG lower = 0;
  // The errors array is indexed with this same lower bound, so both arrays must share it.
  if (FAILED(SafeArrayGetLBound(attributes, 1, &lower))) throw std::bad_alloc();
  HRESULT result = S_OK;
  for (std::size_t j = 0; j < ids.size(); ++j) {
    const LONG at = lower + static_cast<LONG>(j);
    const LONG id = ids[j];
    LONG error = 0;
    // Each element is reset to empty with error 0 first, so an identifier that fails or is unknown
    // leaves no stale value or error behind.
    PutAttribute(attributes, at, tf::Variant());
    Put(errors, at, &error);
    switch (id) {
      case ATTRIBUTE_DATATYPE:
        if (symbol_level) WriteTrace(trace, "Setting canonical data type (ID=%i)\n", static_cast<int>(id));
        if (row.data_type == TYPE_SYMBOL) {
          // A member that stands for another symbol: its canonical type is
          // that symbol's, which only the core finds (from the runtime name).
          error = E_FAIL;
          Put(errors, at, &error);
          // Once result is S_FALSE it stays so: a later identifier that succeeds does not set it
          // back to S_OK.
          result = S_FALSE;
          WriteTrace(trace,
                     "Canonical DT = Symbolic, set error E_FAIL. The real type of a symbol must be determined by the "
                     "core with the runtime name\n");
        } else {
          const VARTYPE canonical = DataTypeToVarType(row.data_type);
          tf::Variant value;
          value.Get()->vt = VT_I2;
          // The canonical type is stored as a VT_I2 whose value is the VARTYPE number itself.
          value.Get()->iVal = static_cast<SHORT>(canonical);
          PutAttribute(attributes, at, std::move(value));
          WriteTrace(trace, "Canonical DT = 0x%08x\n", static_cast<unsigned>(canonical));
        }
        break;
      case ATTRIBUTE_ACCESS: {
        if (symbol_level) WriteTrace(trace, "Setting access right (ID=%i)\n", static_cast<int>(id));
        const LONG rights = AccessRightsOf(row.access);
        PutAttribute(attributes, at, tf::Variant(rights));
        // An access value outside the three constants stores 0 and writes no trace line.
        if (row.access == ACCESS_WRITABLE) WriteTrace(trace, "AR = write only\n");
        if (row.access == ACCESS_READABLE) WriteTrace(trace, "AR = read only\n");
        if (row.access == ACCESS_BOTH) WriteTrace(trace, "AR = read/write\n");
        break;
      }
      case ATTRIBUTE_EUHI:
        if (symbol_level) WriteTrace(trace, "Setting EUHi (ID=%i)\n", static_cast<int>(id));
        PutAttribute(attributes, at, tf::Variant(row.eu_high));
        WriteTrace(trace, "EUHi = %f\n", row.eu_high);
        break;
      case ATTRIBUTE_EULO:
        if (symbol_level) WriteTrace(trace, "Setting EULo (ID=%i)\n", static_cast<int>(id));
        PutAttribute(attributes, at, tf::Variant(row.eu_low));
        WriteTrace(trace, "EULo = %f\n", row.eu_low);
        break;
      default:
        WriteTrace(trace, "AttributeID (%i) not found!\n", static_cast<int>(id));
        WriteTrace(trace, "Settings Error=%08x\n", static_cast<unsigned>(E_NOSUCHATTRIBUTE));
        error = E_NOSUCHATTRIBUTE;
        Put(errors, at, &error);
        result = S_FALSE;
        break;
    }
  }
  return result;
}

}  // namespace tfs
