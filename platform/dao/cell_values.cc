/*
 * Reads a stored SQLite cell as a column of a given field type. CellInteger and CellDouble switch
 * on the cell's storage class and accept a number only for a numeric column. CellNumberText turns
 * a number held by a non-numeric column into its text. Every refused case raises the one
 * type-mismatch error.
 */
#include "platform/dao/cell_values.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/dao/connection.h"

namespace tf::dao::rs {

namespace {

[[noreturn]] void TypeMismatch() { ThrowDaoError(ErrorNumber::kTypeMismatch, "Data type mismatch."); }

}  // namespace

bool IsIntegerType(FieldType type) {
  return type == FieldType::kBoolean || type == FieldType::kByte || type == FieldType::kInteger ||
         type == FieldType::kLong;
}

bool IsRealType(FieldType type) {
  return type == FieldType::kDouble || type == FieldType::kSingle || type == FieldType::kCurrency;
}

bool IsNumericType(FieldType type) { return IsIntegerType(type) || IsRealType(type) || type == FieldType::kDate; }

void AppendRealText(std::string& out, double value) {
  char buffer[40];
  int length = std::snprintf(buffer, sizeof buffer, "%.15g", value);
  out.append(buffer, static_cast<std::size_t>(length));
  // The suffix is added only when neither a point nor an exponent was printed: 3.0 prints as 3 and
  // becomes 3.0, 1e20 stays 1e+20, and inf gets nothing.
  if (std::isfinite(value) && std::string_view(buffer).find_first_of(".e") == std::string_view::npos) out += ".0";
}

std::int64_t RoundToInteger(double value) {
  const double rounded = std::round(value);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
    ThrowDaoError(ErrorNumber::kNumericOverflow, "Numeric field overflow.");
  }
  return static_cast<std::int64_t>(rounded);
}

std::int64_t CellInteger(const Cell& cell, FieldType type) {
  switch (cell.storage) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_INTEGER:
      if (IsNumericType(type)) return cell.integer;
      // TypeMismatch never returns, so no case falls through into the next.
      TypeMismatch();
    case SQLITE_FLOAT:
      if (IsNumericType(type)) return RoundToInteger(cell.real);
      TypeMismatch();
    default:
      TypeMismatch();
  }
}

double CellDouble(const Cell& cell, FieldType type) {
  switch (cell.storage) {
    case SQLITE_NULL:
      return 0.0;
    case SQLITE_INTEGER:
      if (IsNumericType(type)) return static_cast<double>(cell.integer);
      TypeMismatch();
    case SQLITE_FLOAT:
      if (IsNumericType(type)) return cell.real;
      TypeMismatch();
    default:
      TypeMismatch();
  }
}

void CellNumberText(const Cell& cell, FieldType type, std::string& out) {
  if (IsNumericType(type)) TypeMismatch();
  out.clear();
  // Any storage other than SQLITE_INTEGER is formatted as a REAL, so only number cells may be
  // passed.
  if (cell.storage == SQLITE_INTEGER) {
    out = std::to_string(cell.integer);
  } else {
    AppendRealText(out, cell.real);
  }
}

}  // namespace tf::dao::rs
