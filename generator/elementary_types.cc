/*
 * Holds the table of elementary types the generator writes, how many bits each takes and how it
 * aligns, and the two address forms of an item. The address forms are built from the block
 * address, the type and the bit offset inside the block.
 */
#include "generator/elementary_types.h"

#include <array>
#include <cstdio>

#include "store/data_types.h"
#include "store/member_address.h"

namespace dataset::detail {

namespace {

// Members take their type from this table by serial number modulo 16, so the order fixes which
// type every member gets. Reordering it changes every generated data set.
constexpr std::array<ElementaryType, 16> kTypes = {{
    {1, 1},    // BOOL
    {2, 8},    // BYTE
    {3, 8},    // CHAR
    {4, 16},   // WORD
    {5, 16},   // INT
    {6, 32},   // DWORD
    {7, 32},   // DINT
    {8, 32},   // REAL
    {9, 16},   // DATE
    {10, 32},  // TOD
    {11, 32},  // TIME
    {12, 16},  // K3TIME
    {14, 64},  // DT
    {19, 34},  // STRING (length 32 unless the member chooses another)
    {28, 16},  // COUNTER
    {29, 16},  // TIMER
}};

}  // namespace

std::span<const ElementaryType> ElementaryTypes() { return kTypes; }

// A STRING of Size 34 takes 272 bits; every other type takes its Size in bits.
LONG StorageBits(BYTE code, LONG size) { return code == kTypeString ? size * 8 : size; }

// A STRING of Size 34 or a DT of Size 64 lands on a 16-bit boundary.
LONG AlignmentBits(BYTE code, LONG size) {
  if (code == kTypeBool) return 1;
  if (size == 8) return 8;
  return 16;
}

std::string SymbolicAddress(std::string_view block_address, BYTE code, LONG size, LONG bit_offset) {
  const std::string block(block_address);
  const long byte = bit_offset / 8;
  char text[160];
  if (code == kTypeString) {
    // Size 34 at bit 64 gives "DB10,STRING8.32": the byte, then the declared length.
    std::snprintf(text, sizeof text, "%s,STRING%ld.%ld", block.c_str(), byte, static_cast<long>(size - 2));
  } else if (code == kTypeBool) {
    // Bit 35 gives byte 4, bit 3: "DB10,X4.3".
    std::snprintf(text, sizeof text, "%s,X%ld.%ld", block.c_str(), byte, static_cast<long>(bit_offset % 8));
  } else if (code == kTypeDt) {
    std::snprintf(text, sizeof text, "%s,B%ld,8", block.c_str(), byte);
  } else {
    std::snprintf(text, sizeof text, "%s,%s%ld", block.c_str(), tfs::RuntimeToken(code), byte);
  }
  return text;
}

std::string ProgramAddress(std::string_view block_address, LONG size, LONG bit_offset) {
  return tfs::FormatMemberAddress(block_address, size, bit_offset);
}

}  // namespace dataset::detail
