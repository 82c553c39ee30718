/*
 * Splits the tree cursor into its element path and finds that element's rows with SQL over the
 * resource's tables, whose names come from the first element. Split must run before either finder,
 * and both finders assume a depth of at least 2.
 */
#include "editing/cursor_element.h"

#include "store/element_name.h"
#include "store/find_structure_path.h"
#include "store/sql_text.h"
#include "store/table_names.h"

namespace tfs {

HRESULT CursorElement::Split(std::string_view cursor, CursorElement& element) {
  element.path_.clear();
  if (cursor.empty()) return S_OK;
  // A failed split clears path_, so the element reads as the root.
  if (!SplitElementName(cursor, element.path_)) {
    element.path_.clear();
    return E_INVALIDITEMLEXICAL;
  }
  // Only the resource element takes MakeSafeName form; the symbol and member names are matched as
  // given.
  if (!element.path_.empty()) element.path_[0] = MakeSafeName(element.path_[0]);
  return S_OK;
}

bool CursorElement::FindSymbolRow(CTagListRecordSet& rows) const {
  // QuoteSqlText quotes the symbol name for use inside the quoted literal.
  rows.Open("Select * FROM " + store::BracketedTableName(store::ResourceTable::kTagList, ResourceId()) +
            " WHERE [Symbol Name] = '" + QuoteSqlText(SymbolName()) + "'");
  return !rows.IsEOF();
}

bool CursorElement::FindStructureRow(CStructureRecordSet& rows) const {
  rows.Open("SELECT * FROM " + store::BracketedTableName(store::ResourceTable::kStructure, ResourceId()) +
            " ORDER BY ID ASC");
  return FindStructurePath(rows, path_);
}

}  // namespace tfs
