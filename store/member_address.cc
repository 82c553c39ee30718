/*
 * Builds a member's address by appending a suffix chosen by its Size to the block's address.
 */
#include "store/member_address.h"

#include <cstdio>

namespace tfs {

namespace {

std::string WithSuffix(std::string_view block_address, const char* format, LONG byte, LONG bit = 0) {
  char suffix[48];
  // Both numbers are always passed; the formats with one conversion ignore the bit.
  std::snprintf(suffix, sizeof suffix, format, byte, bit);
  std::string address(block_address);
  address += suffix;
  return address;
}

}  // namespace

std::string FormatMemberAddress(std::string_view block_address, LONG size, LONG bit_offset) {
  // Size 1 with bit offset 35 gives byte 4 and bit 3, so "DB10" becomes "DB10.DBX4.3".
  const LONG byte = bit_offset >> 3;
  switch (size) {
    case 1:
      return WithSuffix(block_address, ".DBX%d.%d", byte, bit_offset & 7);
    case 16:
      return WithSuffix(block_address, ".DBW%d", byte);
    case 32:
      return WithSuffix(block_address, ".DBD%d", byte);
    default:
      return WithSuffix(block_address, ".DBB%d", byte);
  }
}

std::string FormatStructuredMemberAddress(std::string_view block_address, LONG bit_offset) {
  return WithSuffix(block_address, ".DBB%d", bit_offset >> 3);
}

}  // namespace tfs
