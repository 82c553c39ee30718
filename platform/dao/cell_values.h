// A stored cell read as a column of a given type: the conversions that
// record sets and snapshot readers share, so both read a row alike.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/recordset_rows.h"
#include "tfplatform/dao/schema.h"

namespace tf::dao::rs {

bool IsIntegerType(FieldType type);
bool IsRealType(FieldType type);
// Integer, real and date columns.
bool IsNumericType(FieldType type);

// A REAL as SQLite writes it as text: 15 significant digits, and a decimal
// point even when the value is whole.
void AppendRealText(std::string& out, double value);

// A double as an integer, rounded half away from zero; raises 3349 when it
// does not fit.
std::int64_t RoundToInteger(double value);

// The cell of a column of `type` read as a number: null as 0, a REAL
// rounded for an integer. Raises 3464 for a text, or a number in a column that
// is not numeric.
std::int64_t CellInteger(const Cell& cell, FieldType type);
double CellDouble(const Cell& cell, FieldType type);
// The text of a cell that holds a number (not a text, not null), as a text
// column shows it, into `out`. Raises 3464 for a numeric column.
void CellNumberText(const Cell& cell, FieldType type, std::string& out);

}  // namespace tf::dao::rs
