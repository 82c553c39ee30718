// The tree cursor of the tree-editing faces: the position an editing tool
// stands on while it walks the tag file as a tree. It is plain text, the
// elements joined by "/": empty at the root, one element for a resource, two
// for a symbol of its Tag List, more for a member of a block symbol's tree.
// Moving it never consults the tag file, and it is apart from the name-space
// position of INSInfo2.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/com/bstr.h"
#include "tfplatform/com/types.h"

namespace tfs {

class TreeCursor {
 public:
  // The elements joined by "/"; empty at the root.
  const std::string& Text() const noexcept { return text_; }

  // Moves the cursor. Direction 0 (to): to `element_name`, less one leading
  // "\", "." or "/" (an empty name: the root). Direction 1 (down): into
  // `element_name` below the cursor. Direction 2 (up): to the text before the
  // last "/", the root when there is none or only a first one; E_FAIL at the
  // root, which stays. Any other direction: E_INVALIDARG, no change. Else
  // S_OK. Throws only std::bad_alloc, leaving the cursor as it was.
  HRESULT ChangePos(std::string_view element_name, LONG direction);

  // The cursor, or `element_name` below it ("/" and the name at the root).
  std::string FullPath(std::string_view element_name) const;

 private:
  std::string text_;
};

// ChangePos of the tree-editing faces: the move above, E_OUTOFMEMORY when
// the text cannot be held. A null name is the empty text.
HRESULT ChangeTreeCursor(TreeCursor& cursor, BSTR element_name, LONG direction) noexcept;

// GetPos of the tree-editing faces: `full_path` receives FullPath of the
// name (a null name is the empty text). E_POINTER without `full_path`,
// E_OUTOFMEMORY (with `full_path` null).
HRESULT TreeCursorPath(const TreeCursor& cursor, BSTR element_name, BSTR* full_path) noexcept;

}  // namespace tfs
