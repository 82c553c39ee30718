// The element the tree cursor stands on: the cursor split into its element
// path (resource, symbol, member names at levels 2, 3, ...) and the rows of
// the tag file that hold it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/structure_record_set.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/types.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

class CursorElement {
 public:
  // Splits `cursor` at "\", "." and "/" into `element` (the root, depth 0,
  // for an empty cursor). S_OK, or E_INVALIDITEMLEXICAL for a cursor that
  // cannot be split (a leading, trailing or doubled separator). Throws only
  // std::bad_alloc.
  static HRESULT Split(std::string_view cursor, CursorElement& element);

  // The number of elements: 0 the root, 1 a resource, 2 a symbol, 3 or more
  // a member of a block symbol's tree.
  std::size_t Depth() const noexcept { return path_.size(); }
  // Depth >= 1: the resource element in MakeSafeName form, the suffix of the
  // resource's table names and its Resource ID.
  const std::string& ResourceId() const noexcept { return path_[0]; }
  // Depth >= 2: the symbol's name in the resource's Tag List.
  const std::string& SymbolName() const noexcept { return path_[1]; }
  // All elements, the resource first (in MakeSafeName form).
  std::span<const std::string> Path() const noexcept { return path_; }

  // Depth >= 2: opens `rows` on the symbol's row of the resource's Tag List
  // (the row whose Symbol Name is the symbol element). False when there is
  // none. Raises as the engine does (a resource without a Tag List table).
  bool FindSymbolRow(CTagListRecordSet& rows) const;

  // Depth >= 2: opens `rows` on the resource's Structure table in ID order
  // and puts it on the element's row: the symbol's level-1 row at depth 2,
  // at depth 3 or more the member's row found only inside that symbol's own
  // tree, never in a later tree with a member of the same name. False when
  // the tree holds no such row; only opening the table raises. Whether the
  // symbol is a block symbol at all is the caller's to check.
  bool FindStructureRow(CStructureRecordSet& rows) const;

 private:
  std::vector<std::string> path_;
};

}  // namespace tfs
