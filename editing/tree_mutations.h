// Adding nodes and leaves to a symbolic resource's trees and deleting
// elements, each one operation that lands whole or not at all.
//
// `cursor` is the tree cursor's text: a resource, a symbol of its Tag List,
// members of the symbol's tree below it. Each answers S_OK or a failure and
// notes why in the session's failure record: E_INVALIDITEMLEXICAL for a
// cursor that cannot be split, E_INVALIDARG for a name that is empty once
// cleaned, E_FAIL for a cursor at the root (Delete: E_INVALIDARG), a resource
// that is missing or not symbolic, a duplicate top-level name or a symbol
// missing from the Tag List, E_ENTRYNOTFOUND for an element missing from the
// tree, the engine's status for a database failure (3260 when another
// writer holds the file past the lock wait), E_OUTOFMEMORY.
#pragma once

#include <string>
#include <string_view>

#include "session/tag_file_session.h"
#include "tfplatform/com/types.h"

namespace tfs {

// What a new leaf carries besides its name.
struct LeafColumns {
  std::string address;     // cut to 255 characters
  std::string connection;  // taken as it is
  LONG access = 0;         // its low 8 bits are stored
};

// A node (a branch: its Block Type is its own name) as the last child of the
// element, or at a resource a new top-level node: its Tag List row and its
// level-1 Structure row, whose ID lies above every ID in the table.
HRESULT AddNode(TagFileSession& session, std::string_view cursor, const std::string& name) noexcept;

// A leaf as the last child of the element, or at a resource a Tag List row
// alone.
HRESULT AddLeaf(TagFileSession& session, std::string_view cursor, const std::string& name,
                const LeafColumns& leaf) noexcept;

// Deletes the element the cursor names, or with a `name` its child of that
// name, with the element's whole subtree and its Bounds rows. At a resource
// (one element) the symbol's Tag List row and Block row go too; a Tag List
// without that symbol answers E_FAIL. A member the tree does not hold is no
// error. IDs are not renumbered.
HRESULT DeleteElement(TagFileSession& session, std::string_view cursor, const std::string& name) noexcept;

// The name a new node or leaf takes: the first 255 characters with every
// point, slash and backslash removed.
std::string CleanElementName(const std::string& name);

}  // namespace tfs
