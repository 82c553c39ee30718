// The address of a member inside a data block, from the block's address and
// the member's bit offset inside the block (the sum of the Offset values
// along its path) and Size.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/com/types.h"

namespace tfs {

// Where a row has no address (block rows, structured members of a symbolic
// resource).
inline constexpr std::string_view kNoAddress = "---";

// By Size: 1 a bit "DB10.DBX4.3", 16 a word "DB10.DBW6", 32 a double word
// "DB10.DBD6", any other a byte "DB10.DBB1". The byte is the bit offset
// shifted right by 3 (an arithmetic shift: a negative offset stays negative),
// the bit the offset's low three bits.
std::string FormatMemberAddress(std::string_view block_address, LONG size, LONG bit_offset);

// A structured member takes the byte form whatever its Size.
std::string FormatStructuredMemberAddress(std::string_view block_address, LONG bit_offset);

}  // namespace tfs
