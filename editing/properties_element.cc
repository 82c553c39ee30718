/*
 * Builds the element that a GetProperties or PutProperties call names, then finds its Structure
 * row. SplitPropertiesElement runs first, and FindPathRow takes the element it produced.
 */
#include "editing/properties_element.h"

#include <string>

#include "store/find_structure_path.h"
#include "store/table_names.h"

namespace tfs {

HRESULT SplitPropertiesElement(std::string_view cursor, std::string_view element_name, LONG full_name,
                               CursorElement& element, FailureRecord& failures) {
  std::string name;
  // With `full_name` 0 the name is read below the cursor: cursor "Plant" and name "Pump" give
  // "Plant/Pump".
  if (full_name == 0) {
    name.append(cursor).append("/");
  }
  name.append(element_name);
  const HRESULT split = CursorElement::Split(name, element);
  if (FAILED(split)) {
    failures.NoteCause("the element name '" + name + "' cannot be split into its elements");
    return split;
  }
  if (element.Depth() < 2) {
    failures.NoteCause("the element name '" + name + "' names no symbol or member: it has fewer than two elements");
    return E_INVALIDARG;
  }
  return S_OK;
}

bool FindPathRow(const CursorElement& element, CStructureRecordSet& rows) {
  rows.Open("Select * FROM " + store::BracketedTableName(store::ResourceTable::kStructure, element.ResourceId()));
  return FindStructurePathOrRaise(rows, element.Path());
}

}  // namespace tfs
