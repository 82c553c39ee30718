// The elementary data types the generator writes, with the Size column each
// gets and the bits it takes in its block, and the address texts of symbols
// and members.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tfplatform/com/types.h"

namespace dataset::detail {

struct ElementaryType {
  BYTE code;
  // The Size column: the access width in bits (1, 8, 16, 32, 64); for STRING
  // the declared length plus 2 (bytes), chosen per member.
  LONG size;
};

// BOOL, BYTE, CHAR, WORD, INT, DWORD, DINT, REAL, DATE, TOD, TIME, K3TIME,
// DT, STRING, COUNTER, TIMER: every code that names an elementary type.
std::span<const ElementaryType> ElementaryTypes();

inline constexpr BYTE kTypeBool = 1;
inline constexpr BYTE kTypeString = 19;
inline constexpr BYTE kTypeDt = 14;
inline constexpr BYTE kTypeStruct = 32;
inline constexpr BYTE kTypeBlock = 64;
inline constexpr BYTE kTypeSymbol = 128;

// The bits one element of a member takes: Size bits, a STRING Size bytes.
LONG StorageBits(BYTE code, LONG size);
// The alignment of a member inside its parent, in bits: a BOOL packs at the
// next bit, a byte-wide type at the next byte, anything else at the next word.
LONG AlignmentBits(BYTE code, LONG size);

// The address of an elementary item at `bitOffset` inside the block at
// `blockAddress`, as a symbolic resource's rows hold it (the runtime form:
// "DB10,X4.3", "DB10,W2", "DB10,STRING8.254", "DB10,B0,8").
std::string SymbolicAddress(std::string_view block_address, BYTE code, LONG size, LONG bit_offset);

// The same item as a controller program's rows hold it ("DB10.DBX4.3",
// "DB10.DBW2", ...).
std::string ProgramAddress(std::string_view block_address, LONG size, LONG bit_offset);

}  // namespace dataset::detail
