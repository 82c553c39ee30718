#include "editing/get_properties.h"

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editing/properties_element.h"
#include "editing/readable_attributes.h"
#include "session/caught_failure_status.h"
#include "store/attribute_arrays.h"
#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

// The row that holds the element, read whole.
using ElementRow = std::variant<std::monostate, store::TagListRow, store::StructureRow>;

// The element's row: a symbol's Tag List row, a member's Structure row; the
// empty row when the tag file does not hold the element. Raises as the
// engine does.
ElementRow ReadElementRow(tf::dao::Database* database, const CursorElement& element) {
  tf::dao::OperationScope scope(database);
  ElementRow row;
  if (element.Depth() == 2) {
    CTagListRecordSet symbols(database);
    if (element.FindSymbolRow(symbols)) row = static_cast<const store::TagListRow&>(symbols);
  } else {
    CStructureRecordSet members(database);
    if (FindPathRow(element, members)) row = static_cast<const store::StructureRow&>(members);
  }
  scope.Commit();
  return row;
}

// Puts attribute ids[i] of `row` into position i of `values` and its code
// into `codes`, from the first position on. Throws std::bad_alloc, leaving
// the positions before in place.
void FillAttributes(const ElementRow& row, const std::vector<LONG>& ids, tf::SafeArray& values, tf::SafeArray& codes) {
  tf::SafeArrayData<VARIANT> value_data(values.Get());
  tf::SafeArrayData<LONG> code_data(codes.Get());
  if (FAILED(value_data.Status()) || FAILED(code_data.Status())) throw std::bad_alloc();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    tf::Variant value;
    const bool found = std::holds_alternative<store::TagListRow>(row)
                           ? ReadSymbolAttribute(std::get<store::TagListRow>(row), ids[i], value)
                           : ReadMemberAttribute(std::get<store::StructureRow>(row), ids[i], value);
    code_data[i] = found ? ATTRIBUTE_DONE : ATTRIBUTE_NOT_AVAILABLE;
    value.Detach(&value_data[i]);
  }
}

}  // namespace

HRESULT GetElementProperties(TagFileSession& session, std::string_view cursor, BSTR element_name, LONG full_name,
                             const VARIANT& attribute_ids, VARIANT* attributes, VARIANT* errors) noexcept {
  if (attributes == nullptr || errors == nullptr) return E_POINTER;
  VariantClear(attributes);
  VariantClear(errors);
  FailureRecord& failures = session.Failures();
  tf::SafeArray values;
  tf::SafeArray codes;
  HRESULT status = S_OK;
  try {
    CursorElement element;
    status = SplitPropertiesElement(cursor, tf::BstrToUtf8(element_name), full_name, element, failures);
    if (FAILED(status)) return status;
    store::AttributeIds ids;
    status = store::ReadAttributeIds(attribute_ids, ids);
    if (FAILED(status)) {
      if (status == E_INVALIDARG) failures.NoteCause("AttributeIDs holds no array of 32-bit integers");
      return status;
    }
    tf::dao::Database* database = session.Database();
    if (database == nullptr) {
      failures.NoteCause("no tag file is open in this server object");
      return E_NOTAGFILEOPEN;
    }
    const auto count = static_cast<ULONG>(ids.ids.size());
    values = tf::SafeArray::CreateVector(VT_VARIANT, ids.lower_bound, count);
    codes = tf::SafeArray::CreateVector(VT_I4, ids.lower_bound, count);
    if (!values || !codes) throw std::bad_alloc();
    try {
      const ElementRow row = ReadElementRow(database, element);
      if (std::holds_alternative<std::monostate>(row)) {
        failures.NoteCause("the tag file holds no element '" + ElementPathText(element) + "'");
        return E_ENTRYNOTFOUND;
      }
      FillAttributes(row, ids.ids, values, codes);
    } catch (...) {
      // The arrays are given as far as they were filled.
      status = CaughtFailureStatus(&failures);
    }
  } catch (...) {
    return CaughtFailureStatus(&failures);
  }
  tf::Variant(std::move(values)).Detach(attributes);
  tf::Variant(std::move(codes)).Detach(errors);
  return status;
}

}  // namespace tfs
