// The data type codes of symbols and structure members (the one-byte Data
// Type column): their names, runtime tokens, variant types and default
// engineering-unit ranges.
#pragma once

#include <span>
#include <string>

#include "tfplatform/com/types.h"
#include "tfplatform/com/variant.h"
#include "tfserver/constants.h"

namespace tfs {

// A symbol that stands for a data block; only the tables use this code.
inline constexpr LONG kDataTypeDb = 25;

// The name table covers the codes 0 to 33, the runtime-token table 0 to 29.
inline constexpr LONG kLastNamedDataType = 33;
inline constexpr LONG kLastTokenDataType = 29;

// The name of the code ("INT", "DB", "<invalid>" for an unused code or one
// outside the name table), followed, when the bound lists are not empty, by
// the bounds of each dimension: INT[0...9,1...3]. The lists hold one pair per
// dimension; a longer list's extra entries are ignored.
std::string DataTypeName(LONG code, std::span<const LONG> low_bounds = {}, std::span<const LONG> high_bounds = {});

// The runtime token of the code as runtime names spell it ("X", "W", "DINT",
// "<invalid>" for an unused code up to 29); null for a code without an entry
// (above 29, such as 32, 64 and 128).
const char* RuntimeToken(LONG code);

// The variant type that stands for the code toward clients. A code without
// one (0, 25, 28, 29, 32, 64, 128, any other) writes
// "Can't convert TessaroNET DataType 0x%08X to VARTYPE\n" to the debugger
// output and gives the code itself.
VARTYPE DataTypeToVarType(LONG code);

// The default engineering-unit range of the code (0 to 0 where none is given).
double DefaultEuLow(LONG code);
double DefaultEuHigh(LONG code);

}  // namespace tfs
