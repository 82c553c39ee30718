/*
 * Maps data type codes to their names, runtime tokens, variant types and default engineering-unit
 * ranges. Names and tokens come from one table filled at compile time, in which every entry is
 * first marked invalid and only the listed codes are overwritten. The ranges come from a switch
 * that gives 0 to 0 for any code it does not list. DataTypeName also appends array bounds to the
 * name.
 */
#include "store/data_types.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>

#include "tfplatform/com/debug_output.h"

namespace tfs {

namespace {

constexpr const char* kInvalid = "<invalid>";

struct NameAndToken {
  const char* name;
  const char* token;  // meaningful for codes up to kLastTokenDataType
};

// Codes left unset here keep "<invalid>" as both name and token; DB and STRUCT get a name but no
// token.
constexpr std::array<NameAndToken, kLastNamedDataType + 1> kNamesAndTokens = [] {
  std::array<NameAndToken, kLastNamedDataType + 1> table{};
  for (auto& entry : table) entry = {kInvalid, kInvalid};
  table[TYPE_BOOL] = {"BOOL", "X"};
  table[TYPE_BYTE] = {"BYTE", "B"};
  table[TYPE_CHAR] = {"CHAR", "CHAR"};
  table[TYPE_WORD] = {"WORD", "W"};
  table[TYPE_INT] = {"INT", "INT"};
  table[TYPE_DWORD] = {"DWORD", "D"};
  table[TYPE_DINT] = {"DINT", "DINT"};
  table[TYPE_REAL] = {"REAL", "REAL"};
  table[TYPE_DATE] = {"DATE", "W"};
  table[TYPE_TOD] = {"TOD", "D"};
  table[TYPE_TIME] = {"TIME", "DINT"};
  table[TYPE_K3TIME] = {"K3TIME", "W"};
  table[TYPE_DT] = {"DT", "B"};
  table[TYPE_STRING] = {"STRING", "STRING"};
  table[kDataTypeDb] = {"DB", kInvalid};
  table[TYPE_COUNTER] = {"COUNTER", "COUNTER"};
  table[TYPE_TIMER] = {"TIMER", "TIMER"};
  table[TYPE_STRUCT] = {"STRUCT", kInvalid};
  return table;
}();

struct EuRange {
  double low;
  double high;
};

EuRange DefaultEuRange(LONG code) {
  switch (code) {
    case TYPE_BOOL:
      return {0.0, 1.0};
    case TYPE_BYTE:
      return {0.0, 255.0};
    case TYPE_WORD:
      return {0.0, 65535.0};
    case TYPE_INT:
      return {-32768.0, 32767.0};
    case TYPE_DWORD:
      return {0.0, 4294967295.0};
    case TYPE_DINT:
      return {-2147483648.0, 2147483647.0};
    case TYPE_REAL:
      return {-3.4028234663852886e38, 3.4028234663852886e38};
    case TYPE_SYMBOL:
      // The whole double range, so no finite value lies outside it.
      return {-DBL_MAX, DBL_MAX};
    default:
      return {0.0, 0.0};
  }
}

}  // namespace

std::string DataTypeName(LONG code, std::span<const LONG> low_bounds, std::span<const LONG> high_bounds) {
  // A code below 0 or above 33 takes "<invalid>" without indexing the table.
  std::string name = code >= 0 && code <= kLastNamedDataType ? kNamesAndTokens[code].name : kInvalid;
  // Pairs are taken only as far as both lists reach: two low bounds and three high bounds give two
  // dimensions.
  const std::size_t dimensions = std::min(low_bounds.size(), high_bounds.size());
  if (dimensions == 0) return name;
  name += '[';
  for (std::size_t i = 0; i < dimensions; ++i) {
    char bounds[32];
    // Each dimension adds "low...high,", so the text always ends in a comma at this point.
    std::snprintf(bounds, sizeof bounds, "%d...%d,", low_bounds[i], high_bounds[i]);
    name += bounds;
  }
  // The trailing comma becomes the closing bracket: INT with lows {0, 1} and highs {9, 3} builds
  // "INT[0...9,1...3," and ends as "INT[0...9,1...3]".
  name.back() = ']';
  return name;
}

const char* RuntimeToken(LONG code) {
  return code >= 0 && code <= kLastTokenDataType ? kNamesAndTokens[code].token : nullptr;
}

VARTYPE DataTypeToVarType(LONG code) {
  switch (code) {
    case TYPE_BOOL:
      return VT_BOOL;
    case TYPE_BYTE:
      return VT_UI1;
    case TYPE_CHAR:
      return VT_I1;
    case TYPE_WORD:
      return VT_UI2;
    case TYPE_INT:
      return VT_I2;
    case TYPE_DWORD:
      return VT_UI4;
    case TYPE_DINT:
      return VT_I4;
    case TYPE_REAL:
      return VT_R8;  // the 8-byte type, not VT_R4
    case TYPE_DATE:
    case TYPE_TOD:
    case TYPE_TIME:
    case TYPE_K3TIME:
    case TYPE_DT:
      // Date and time codes go to clients as byte arrays.
      return VT_ARRAY | VT_UI1;
    case TYPE_STRING:
      return VT_BSTR;
    default: {
      char line[64];
      std::snprintf(line, sizeof line, "Can't convert TessaroNET DataType 0x%08X to VARTYPE\n",
                    static_cast<unsigned>(code));
      OutputDebugStringA(line);
      // The code itself is returned as the variant type, cut to VARTYPE's width.
      return static_cast<VARTYPE>(code);
    }
  }
}

double DefaultEuLow(LONG code) { return DefaultEuRange(code).low; }

double DefaultEuHigh(LONG code) { return DefaultEuRange(code).high; }

}  // namespace tfs
