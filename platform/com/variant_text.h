// Texts of automation values in the invariant US convention, independent of
// the process locale: what VariantChangeType prints and parses.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/com/types.h"

namespace tf::com_detail {

std::wstring FormatInteger(long long value);
// Up to `digits` significant digits, no trailing zeros; exponent form ("1E+20",
// "1E-05") below 1E-4 and from 10^digits up.
std::wstring FormatFloat(double value, int digits);
// "m/d/yyyy h:mm:ss AM": the date alone when the time is midnight, the time
// alone on day 0 (30 December 1899). DISP_E_OVERFLOW outside years 100..9999.
HRESULT FormatDate(DATE date, std::wstring& text);

// The parsers answer S_OK, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW. White
// space around the value is allowed.
// [+|-] digits [. digits] [e|E [+|-] digits]; digits may be missing on one
// side of the point.
HRESULT ParseNumber(std::wstring_view text, double& value);
// "True" or "False" in any case, or a number (not zero is true).
HRESULT ParseBool(std::wstring_view text, bool& value);
// m/d/yyyy or yyyy-mm-dd, a time h:mm[:ss] [AM|PM], or both, date first.
HRESULT ParseDate(std::wstring_view text, DATE& date);

}  // namespace tf::com_detail
