/*
 * Writes one element's attributes as a single edit of the tag file. PutElementProperties reads the
 * parallel arrays, hands back the per-attribute codes, splits and checks the name, and then runs
 * WriteElement inside RunEditWrite, so the rows it touches commit or roll back together. At depth
 * two WriteElement writes the symbol's Tag List row, and goes on to the level-1 Structure row only
 * when the Data Type is a block after that write. Deeper elements go straight to their Structure
 * row and its bounds.
 */
#include "editing/put_properties.h"

#include <new>
#include <string>

#include "editing/edit_write.h"
#include "editing/properties_element.h"
#include "session/caught_failure_status.h"
#include "store/attribute_arrays.h"
#include "store/attribute_columns.h"
#include "store/bounds_writer.h"
#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/text.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

// The symbol's Tag List row written; `data_type` receives its Data Type
// after the write.
HRESULT WriteSymbolRow(tf::dao::Database& database, const CursorElement& element,
                       const store::RememberedAttributes& values, FailureRecord& failures, LONG& data_type) {
  CTagListRecordSet symbols(&database);
  // Only the Tag List names a symbol: a member row that carries the same
  // name belongs to some block's tree and is not this element.
  if (!element.FindSymbolRow(symbols)) {
    failures.NoteCause("the resource '" + element.ResourceId() + "' has no symbol '" + element.SymbolName() + "'");
    return E_ENTRYNOTFOUND;
  }
  symbols.Edit();
  store::SetEditedTagListRow(symbols, values);
  symbols.Update();
  // This is read after Update, so a Data Type changed by this same write decides whether the
  // level-1 Structure row is written as well.
  data_type = symbols.m_DataType;
  return S_OK;
}

// The Structure row the whole path names written, and its bounds.
HRESULT WriteMemberRow(tf::dao::Database& database, const CursorElement& element,
                       const store::RememberedAttributes& values, FailureRecord& failures) {
  CStructureRecordSet members(&database);
  if (!FindPathRow(element, members)) {
    failures.NoteCause(element.Depth() == 2 ? "the block symbol '" + element.SymbolName() + "' has no tree"
                                            : "the tag file holds no member '" + ElementPathText(element) + "'");
    return E_ENTRYNOTFOUND;
  }
  // This is checked before Edit, so a one-sided bounds pair changes no row. Its failure status
  // also makes RunEditWrite roll back a Tag List row already written.
  if (values.HasAnyBounds() && !values.HasBothBounds()) {
    failures.NoteCause("only one of the low and the high bounds arrays is given");
    return E_BOUNDSINCOMPLETE;
  }
  members.Edit();
  store::SetEditedStructureRow(members, values);
  members.Update();
  // WriteMemberBounds needs the member's row ID, so it is taken before Close releases the row.
  const LONG id = members.m_ID;
  members.Close();
  if (values.HasBothBounds()) {
    store::WriteMemberBounds(database, element.ResourceId(), id, *values.low_bounds, *values.high_bounds);
  }
  return S_OK;
}

HRESULT WriteElement(tf::dao::Database& database, const CursorElement& element,
                     const store::RememberedAttributes& values, FailureRecord& failures) {
  if (element.Depth() == 2) {
    LONG data_type = 0;
    const HRESULT status = WriteSymbolRow(database, element, values, failures, data_type);
    // A block symbol's level-1 row carries its attributes as well.
    if (FAILED(status) || data_type != TYPE_BLOCK) return status;
  }
  // This is reached for members and for block symbols. For a block symbol, a missing level-1 row
  // fails the whole write.
  return WriteMemberRow(database, element, values, failures);
}

}  // namespace

HRESULT PutElementProperties(TagFileSession& session, std::string_view cursor, BSTR element_name, LONG full_name,
                             const VARIANT& attribute_ids, const VARIANT& attributes, VARIANT* errors) noexcept {
  if (errors == nullptr) return E_POINTER;
  VariantClear(errors);
  FailureRecord& failures = session.Failures();
  try {
    store::AttributeArrays arrays;
    HRESULT status = store::ReadAttributeArrays(attribute_ids, attributes, arrays);
    if (FAILED(status)) {
      if (status == E_INVALIDARG) {
        failures.NoteCause(
            "AttributeIDs and Attributes are no parallel arrays of identifiers and values a row can take");
      }
      return status;
    }
    // The codes are handed back before the name is checked, so a later name failure still leaves
    // `errors` filled.
    status = store::ErrorsToVariant(arrays, *errors);
    if (FAILED(status)) return status;
    CursorElement element;
    status = SplitPropertiesElement(cursor, tf::BstrToUtf8(element_name), full_name, element, failures);
    if (FAILED(status)) return status;
    // Bounds given for a symbol are refused here, before RunEditWrite takes any lock.
    if (element.Depth() == 2 && arrays.values.HasAnyBounds()) {
      failures.NoteCause("bounds are given for the symbol '" + element.SymbolName() +
                         "': only a member of a block's tree has dimensions");
      return E_INVALIDARG;
    }
    // RunEditWrite holds the lock and decides the commit. Any failure status from WriteElement
    // undoes every row already written.
    return RunEditWrite(
        session, [&](tf::dao::Database& database) { return WriteElement(database, element, arrays.values, failures); });
  } catch (...) {
    return CaughtFailureStatus(&failures);
  }
}

}  // namespace tfs
