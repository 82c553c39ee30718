// Appending one member to a block's tree: its Structure row at the end of
// the resource's Structure table and one Bounds row per array dimension.
#pragma once

#include <span>
#include <string>

#include "engineering/dimensions_argument.h"
#include "tfplatform/com/types.h"

namespace tfs {

class CTFResource;

// What the caller gives of the new member; the other columns take fixed
// values (no address, both access rights, visible, no range, updated).
struct NewMember {
  LONG level = 0;
  std::string name;        // null when empty
  LONG data_type = 0;      // its low 8 bits are stored
  std::string block_type;  // null when empty
  LONG size = 0;
  LONG offset = 0;  // bits inside the parent
  std::string connection;
};

// Writes the member's rows through the resource's Structure and Bounds
// cursors, all or nothing, and answers the member's ID. Dimension i (from 1)
// gets the low 16 bits of its bounds, the columns being 16-bit. Raises as
// the engine does.
LONG AppendMember(CTFResource& resource, const NewMember& member, std::span<const ArrayDimension> dimensions);

}  // namespace tfs
