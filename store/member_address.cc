#include "store/member_address.h"

#include <cstdio>

namespace {

std::string WithSuffix(std::string_view blockAddress, const char* format, LONG byte, LONG bit = 0) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, format, byte, bit);
  std::string address(blockAddress);
  address += suffix;
  return address;
}

}  // namespace

std::string FormatMemberAddress(std::string_view blockAddress, LONG size, LONG bitOffset) {
  const LONG byte = bitOffset >> 3;
  switch (size) {
    case 1:
      return WithSuffix(blockAddress, ".DBX%d.%d", byte, bitOffset & 7);
    case 16:
      return WithSuffix(blockAddress, ".DBW%d", byte);
    case 32:
      return WithSuffix(blockAddress, ".DBD%d", byte);
    default:
      return WithSuffix(blockAddress, ".DBB%d", byte);
  }
}

std::string FormatStructuredMemberAddress(std::string_view blockAddress, LONG bitOffset) {
  return WithSuffix(blockAddress, ".DBB%d", bitOffset >> 3);
}
