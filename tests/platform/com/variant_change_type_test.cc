// VariantChangeType: the conversion table, rounding, range errors, texts in
// the invariant convention, references, objects and conversion in place.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "tests/platform/com/counting_object.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/com/variant.h"

namespace {

using tf::testing::CountingObject;

// Of builds a variant of the given type by writing the union member that type uses and narrowing n
// with a cast; any type not listed gets only its vt set, which is all VT_EMPTY and VT_NULL need.
tf::Variant Of(VARTYPE vt, double n = 0) {
  tf::Variant v;
  VARIANT* p = v.Get();
  p->vt = vt;
  switch (vt) {
    case VT_I1:
      // Going through signed char keeps negative values such as -5 and -128 negative.
      p->cVal = static_cast<CHAR>(static_cast<signed char>(n));
      break;
    case VT_I2:
      p->iVal = static_cast<SHORT>(n);
      break;
    case VT_I4:
      p->lVal = static_cast<LONG>(n);
      break;
    case VT_UI1:
      p->bVal = static_cast<BYTE>(n);
      break;
    case VT_UI2:
      p->uiVal = static_cast<USHORT>(n);
      break;
    case VT_UI4:
      p->ulVal = static_cast<ULONG>(n);
      break;
    case VT_R4:
      p->fltVal = static_cast<float>(n);
      break;
    case VT_R8:
      p->dblVal = n;
      break;
    case VT_DATE:
      p->date = n;
      break;
    case VT_BOOL:
      // Any nonzero n gives VARIANT_TRUE, so Of(VT_BOOL, 1) is a true value with all bits set.
      p->boolVal = n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_ERROR:
      p->scode = static_cast<SCODE>(n);
      break;
    default:
      break;
  }
  return v;
}

// Str(nullptr) gives a VT_BSTR holding a null text, which the tables keep apart from an empty
// text.
tf::Variant Str(const wchar_t* text) { return tf::Variant(text); }

// 24 December 2005 and a time of day.
double Christmas(int hour = 0, int minute = 0, int second = 0) {
  // Days count as whole numbers and the time of day as a fraction of 86400 seconds: Christmas(12)
  // adds 43200/86400 = 0.5, giving 38710.5.
  return 38710.0 + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// ExpectSame compares by type: texts by their content over their stored length, floats exactly,
// doubles and dates within gtest's four-ulp tolerance with NaN matching NaN, and the remaining
// types through the low 32 bits of the union.
void ExpectSame(const VARIANT& actual, const VARIANT& expected, const std::string& what) {
  ASSERT_EQ(actual.vt, expected.vt) << what;
  switch (expected.vt) {
    case VT_BSTR:
      // Without this check a null text would match an empty one, since both read as an empty
      // string below.
      ASSERT_EQ(actual.bstrVal == nullptr, expected.bstrVal == nullptr) << what;
      EXPECT_EQ(std::wstring(actual.bstrVal ? actual.bstrVal : L"", SysStringLen(actual.bstrVal)),
                std::wstring(expected.bstrVal ? expected.bstrVal : L"", SysStringLen(expected.bstrVal)))
          << what;
      break;
    case VT_R4:
      EXPECT_EQ(actual.fltVal, expected.fltVal) << what;
      break;
    case VT_R8:
    case VT_DATE:
      if (std::isnan(expected.dblVal))
        EXPECT_TRUE(std::isnan(actual.dblVal)) << what;
      else
        EXPECT_DOUBLE_EQ(actual.dblVal, expected.dblVal) << what;
      break;
    case VT_EMPTY:
    case VT_NULL:
      break;
    default:
      // Integer, boolean and error values fit in four bytes, so only the low 32 bits are compared.
      EXPECT_EQ(actual.llVal & 0xFFFFFFFF, expected.llVal & 0xFFFFFFFF) << what;
      break;
  }
}

// One conversion: the source, the target type, the HRESULT expected, the result expected on
// success, and the flags passed through; an empty {} expected value means VT_EMPTY.
struct Case {
  const char* name;
  tf::Variant source;
  VARTYPE vt;
  HRESULT hr;
  tf::Variant expected;
  USHORT flags = 0;
};

// Each case runs twice, once into a separate destination made empty by VariantInit and once in
// place on a copy of the source, so both ways of calling VariantChangeType meet the same table.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantChangeType(&out, c.source.Get(), c.flags, c.vt), c.hr) << c.name;
    if (SUCCEEDED(c.hr))
      ExpectSame(out, *c.expected, c.name);
    else
      EXPECT_EQ(out.vt, VT_EMPTY) << c.name;
    VariantClear(&out);

    // The same in place: the result, or the value unchanged on failure.
    tf::Variant in_place(c.source);
    // before is a bitwise snapshot that is never cleared; it is read only on failure, where the
    // value must be unchanged, so a text that a successful conversion freed is never read through
    // it.
    const VARIANT before = *in_place;
    EXPECT_EQ(VariantChangeType(in_place.Get(), in_place.Get(), c.flags, c.vt), c.hr) << c.name << " in place";
    ExpectSame(*in_place, SUCCEEDED(c.hr) ? *c.expected : before, std::string(c.name) + " in place");
  }
}

// Integer conversions check the target's range rather than wrap: 255 fits UI1 and 256 does not,
// -128 fits I1 and -129 does not. Conversion to R4 may lose precision without an error: 16777217
// needs 25 bits and becomes 16777216. Any nonzero integer is true; EMPTY is an accepted target,
// while ERROR, NULL and the object types are refused.
TEST(VariantChangeType, IntegersCheckTheirRange) {
  RunCases({
      {"I4 to UI1", Of(VT_I4, 255), VT_UI1, S_OK, Of(VT_UI1, 255)},
      {"I4 past UI1", Of(VT_I4, 256), VT_UI1, DISP_E_OVERFLOW, {}},
      {"negative to UI4", Of(VT_I4, -1), VT_UI4, DISP_E_OVERFLOW, {}},
      {"I4 to I1 low end", Of(VT_I4, -128), VT_I1, S_OK, Of(VT_I1, -128)},
      {"I4 past I1", Of(VT_I4, -129), VT_I1, DISP_E_OVERFLOW, {}},
      {"I4 past I2", Of(VT_I4, 32768), VT_I2, DISP_E_OVERFLOW, {}},
      {"UI4 top to I4", Of(VT_UI4, 4294967295.0), VT_I4, DISP_E_OVERFLOW, {}},
      {"UI4 top to R8", Of(VT_UI4, 4294967295.0), VT_R8, S_OK, Of(VT_R8, 4294967295.0)},
      {"UI2 to I2", Of(VT_UI2, 65535), VT_I2, DISP_E_OVERFLOW, {}},
      {"I2 to UI2", Of(VT_I2, 7), VT_UI2, S_OK, Of(VT_UI2, 7)},
      {"I1 to I4", Of(VT_I1, -5), VT_I4, S_OK, Of(VT_I4, -5)},
      {"I4 to R4", Of(VT_I4, 16777217), VT_R4, S_OK, Of(VT_R4, 16777216)},
      {"I4 to DATE", Of(VT_I4, 38710), VT_DATE, S_OK, Of(VT_DATE, 38710)},
      {"I4 past DATE", Of(VT_I4, 2958466), VT_DATE, DISP_E_OVERFLOW, {}},
      {"I4 to BOOL", Of(VT_I4, 2), VT_BOOL, S_OK, Of(VT_BOOL, 1)},
      {"zero to BOOL", Of(VT_I4, 0), VT_BOOL, S_OK, Of(VT_BOOL, 0)},
      {"I4 to ERROR", Of(VT_I4, 5), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
      {"I4 to NULL", Of(VT_I4, 5), VT_NULL, DISP_E_TYPEMISMATCH, {}},
      {"I4 to EMPTY", Of(VT_I4, 5), VT_EMPTY, S_OK, {}},
      {"I4 to DISPATCH", Of(VT_I4, 5), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
      {"I4 to UNKNOWN", Of(VT_I4, 5), VT_UNKNOWN, DISP_E_TYPEMISMATCH, {}},
  });
}

TEST(VariantChangeType, FloatsRoundHalfToEven) {
  RunCases({
      {"0.5", Of(VT_R8, 0.5), VT_I4, S_OK, Of(VT_I4, 0)},
      {"1.5", Of(VT_R8, 1.5), VT_I4, S_OK, Of(VT_I4, 2)},
      {"2.5", Of(VT_R8, 2.5), VT_I4, S_OK, Of(VT_I4, 2)},
      {"3.5", Of(VT_R8, 3.5), VT_I4, S_OK, Of(VT_I4, 4)},
      {"-2.5", Of(VT_R8, -2.5), VT_I4, S_OK, Of(VT_I4, -2)},
      {"-3.5", Of(VT_R8, -3.5), VT_I2, S_OK, Of(VT_I2, -4)},
      {"2.4999", Of(VT_R8, 2.4999), VT_I4, S_OK, Of(VT_I4, 2)},
      {"2.5001", Of(VT_R8, 2.5001), VT_UI1, S_OK, Of(VT_UI1, 3)},
      {"rounds into range", Of(VT_R8, 32766.5), VT_I2, S_OK, Of(VT_I2, 32766)},
      {"rounds out of range", Of(VT_R8, 32767.5), VT_I2, DISP_E_OVERFLOW, {}},
      {"-0.5 to UI1", Of(VT_R8, -0.5), VT_UI1, S_OK, Of(VT_UI1, 0)},
      {"-0.6 to UI1", Of(VT_R8, -0.6), VT_UI1, DISP_E_OVERFLOW, {}},
      {"R4 to I4", Of(VT_R4, 6.5), VT_I4, S_OK, Of(VT_I4, 6)},
      {"DATE to I4", Of(VT_DATE, 38711.5), VT_I4, S_OK, Of(VT_I4, 38712)},
      {"NaN", Of(VT_R8, std::nan("")), VT_I4, DISP_E_OVERFLOW, {}},
      {"infinity", Of(VT_R8, HUGE_VAL), VT_UI4, DISP_E_OVERFLOW, {}},
      {"past I4", Of(VT_R8, 2147483648.0), VT_I4, DISP_E_OVERFLOW, {}},
      {"I4 low end", Of(VT_R8, -2147483648.4), VT_I4, S_OK, Of(VT_I4, -2147483648.0)},
      {"past R4", Of(VT_R8, 1e39), VT_R4, DISP_E_OVERFLOW, {}},
      {"past DATE", Of(VT_R8, 1e300), VT_DATE, DISP_E_OVERFLOW, {}},
      {"before DATE", Of(VT_R8, -657435), VT_DATE, DISP_E_OVERFLOW, {}},
      {"R8 to BOOL", Of(VT_R8, 0.25), VT_BOOL, S_OK, Of(VT_BOOL, 1)},
  });
}

// A true boolean is -1, all bits set, so it reads as -1 in signed types, 255 in UI1 and the
// largest UI4, and prints as "-1" unless VARIANT_ALPHABOOL asks for the words.
TEST(VariantChangeType, BooleansAreAllBitsSet) {
  RunCases({
      {"True to I2", Of(VT_BOOL, 1), VT_I2, S_OK, Of(VT_I2, -1)},
      {"True to I4", Of(VT_BOOL, 1), VT_I4, S_OK, Of(VT_I4, -1)},
      {"True to UI1", Of(VT_BOOL, 1), VT_UI1, S_OK, Of(VT_UI1, 255)},
      {"True to UI4", Of(VT_BOOL, 1), VT_UI4, S_OK, Of(VT_UI4, 4294967295.0)},
      {"True to R8", Of(VT_BOOL, 1), VT_R8, S_OK, Of(VT_R8, -1)},
      {"False to I4", Of(VT_BOOL, 0), VT_I4, S_OK, Of(VT_I4, 0)},
      {"True as text", Of(VT_BOOL, 1), VT_BSTR, S_OK, Str(L"-1")},
      {"False as text", Of(VT_BOOL, 0), VT_BSTR, S_OK, Str(L"0")},
      {"True as word", Of(VT_BOOL, 1), VT_BSTR, S_OK, Str(L"True"), VARIANT_ALPHABOOL},
      {"False as word", Of(VT_BOOL, 0), VT_BSTR, S_OK, Str(L"False"), VARIANT_ALPHABOOL},
  });
}

TEST(VariantChangeType, NumbersPrintAsTheRuntimePrintsThem) {
  RunCases({
      {"I4", Of(VT_I4, -42), VT_BSTR, S_OK, Str(L"-42")},
      {"I1", Of(VT_I1, -5), VT_BSTR, S_OK, Str(L"-5")},
      {"UI4", Of(VT_UI4, 4294967295.0), VT_BSTR, S_OK, Str(L"4294967295")},
      {"whole double", Of(VT_R8, 100), VT_BSTR, S_OK, Str(L"100")},
      {"tenth", Of(VT_R8, 0.1), VT_BSTR, S_OK, Str(L"0.1")},
      {"negative", Of(VT_R8, -2.5), VT_BSTR, S_OK, Str(L"-2.5")},
      {"third", Of(VT_R8, 1.0 / 3), VT_BSTR, S_OK, Str(L"0.333333333333333")},
      {"15 digits", Of(VT_R8, 123456789012345.0), VT_BSTR, S_OK, Str(L"123456789012345")},
      {"1E+15", Of(VT_R8, 1e15), VT_BSTR, S_OK, Str(L"1E+15")},
      {"large", Of(VT_R8, 1.5e300), VT_BSTR, S_OK, Str(L"1.5E+300")},
      {"1E-05", Of(VT_R8, 0.00001), VT_BSTR, S_OK, Str(L"1E-05")},
      {"0.0001", Of(VT_R8, 0.0001), VT_BSTR, S_OK, Str(L"0.0001")},
      {"negative zero", Of(VT_R8, -0.0), VT_BSTR, S_OK, Str(L"0")},
      {"R4 seven digits", Of(VT_R4, 0.1), VT_BSTR, S_OK, Str(L"0.1")},
      {"R4 largest", Of(VT_R4, 3.4028234663852886e38), VT_BSTR, S_OK, Str(L"3.402823E+38")},
  });
}

// The whole part of the value picks the day and the fraction picks the time: a zero day prints
// only the time and a zero fraction only the date. For -1.25 the day is the one before day zero
// and the quarter day counts forward from its midnight, giving 6 AM.
TEST(VariantChangeType, DatesPrintInTheUsConvention) {
  RunCases({
      {"date alone", Of(VT_DATE, Christmas()), VT_BSTR, S_OK, Str(L"12/24/2005")},
      {"morning", Of(VT_DATE, Christmas(8, 5)), VT_BSTR, S_OK, Str(L"12/24/2005 8:05:00 AM")},
      {"evening", Of(VT_DATE, Christmas(18, 0, 7)), VT_BSTR, S_OK, Str(L"12/24/2005 6:00:07 PM")},
      {"noon", Of(VT_DATE, 0.5), VT_BSTR, S_OK, Str(L"12:00:00 PM")},
      {"day zero", Of(VT_DATE, 0), VT_BSTR, S_OK, Str(L"12:00:00 AM")},
      {"before day zero", Of(VT_DATE, -1.25), VT_BSTR, S_OK, Str(L"12/29/1899 6:00:00 AM")},
      {"out of range", Of(VT_DATE, 1e7), VT_BSTR, DISP_E_OVERFLOW, {}},
      {"to R8", Of(VT_DATE, Christmas(12)), VT_R8, S_OK, Of(VT_R8, 38710.5)},
  });
}

// Parsing ignores the locale: the point is the only decimal separator, and commas, hex prefixes,
// words, trailing characters and empty or null texts are mismatches. Spaces around the number are
// allowed, fractions round half to even (4.5 gives 4, 5.5 gives 6), and a value too small for R8
// becomes 0 instead of failing. BOOL takes True or False in any case, or any number, with zero as
// false.
TEST(VariantChangeType, TextsParseInTheInvariantConvention) {
  RunCases({
      {"integer", Str(L" 42 "), VT_I4, S_OK, Of(VT_I4, 42)},
      {"signed", Str(L"+7"), VT_I2, S_OK, Of(VT_I2, 7)},
      {"fraction rounds down", Str(L"4.5"), VT_I4, S_OK, Of(VT_I4, 4)},
      {"fraction rounds up", Str(L"5.5"), VT_I4, S_OK, Of(VT_I4, 6)},
      {"exponent", Str(L"-1.5e1"), VT_I4, S_OK, Of(VT_I4, -15)},
      {"point first", Str(L".25"), VT_R8, S_OK, Of(VT_R8, 0.25)},
      {"decimal point", Str(L"1.5"), VT_R4, S_OK, Of(VT_R4, 1.5)},
      {"decimal comma", Str(L"1,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"thousands", Str(L"1,000"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"hex", Str(L"0x10"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"word", Str(L"abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"trailing junk", Str(L"12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"infinity word", Str(L"inf"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"empty text", Str(L""), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"null text", Str(nullptr), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"past I4", Str(L"99999999999"), VT_I4, DISP_E_OVERFLOW, {}},
      {"past UI1", Str(L"256"), VT_UI1, DISP_E_OVERFLOW, {}},
      {"past R8", Str(L"1e999"), VT_R8, DISP_E_OVERFLOW, {}},
      {"underflow", Str(L"1e-999"), VT_R8, S_OK, Of(VT_R8, 0)},
      {"True", Str(L"True"), VT_BOOL, S_OK, Of(VT_BOOL, 1)},
      {"false", Str(L" false "), VT_BOOL, S_OK, Of(VT_BOOL, 0)},
      {"number as BOOL", Str(L"-3"), VT_BOOL, S_OK, Of(VT_BOOL, 1)},
      {"zero as BOOL", Str(L"0"), VT_BOOL, S_OK, Of(VT_BOOL, 0)},
      {"yes", Str(L"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {"True is no number", Str(L"True"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"to ERROR", Str(L"5"), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
      {"to DISPATCH", Str(L"5"), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
      {"to NULL", Str(L""), VT_NULL, DISP_E_TYPEMISMATCH, {}},
  });
}

// Dates are read month first with a four-digit year, or year first with dashes, and times take
// optional seconds and AM or PM; 12 AM is midnight, and a time alone is a fraction of day zero, so
// 6 PM gives 0.75. Impossible days and months, 13 with PM, dotted dates, two-digit years and bare
// numbers fail. The round trip reads back the printed form of -1.25.
TEST(VariantChangeType, TextsParseAsUsDates) {
  RunCases({
      {"date", Str(L"12/24/2005"), VT_DATE, S_OK, Of(VT_DATE, Christmas())},
      {"short fields", Str(L"1/2/2006"), VT_DATE, S_OK, Of(VT_DATE, 38719)},
      {"date and time", Str(L"12/24/2005 8:05 AM"), VT_DATE, S_OK, Of(VT_DATE, Christmas(8, 5))},
      {"24 hours", Str(L"12/24/2005 20:05:30"), VT_DATE, S_OK, Of(VT_DATE, Christmas(20, 5, 30))},
      {"pm", Str(L"12/24/2005 8:05:30 pm"), VT_DATE, S_OK, Of(VT_DATE, Christmas(20, 5, 30))},
      {"midnight", Str(L"12/24/2005 12:00 AM"), VT_DATE, S_OK, Of(VT_DATE, Christmas())},
      {"time alone", Str(L"6:00 PM"), VT_DATE, S_OK, Of(VT_DATE, 0.75)},
      {"iso", Str(L"2005-12-24"), VT_DATE, S_OK, Of(VT_DATE, Christmas())},
      {"round trip", Str(L"12/29/1899 6:00:00 AM"), VT_DATE, S_OK, Of(VT_DATE, -1.25)},
      {"no such day", Str(L"2/30/2005"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"no such month", Str(L"13/1/2005"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"13 PM", Str(L"13:00 PM"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"dots", Str(L"24.12.2005"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"two-digit year", Str(L"12/24/05"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"number", Str(L"38710"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
      {"empty", Str(L""), VT_DATE, DISP_E_TYPEMISMATCH, {}},
  });
}

// EMPTY converts to zero, false, day zero, an empty text or NULL; NULL converts only to EMPTY, and
// an error value only to itself.
TEST(VariantChangeType, EmptyNullAndErrorValues) {
  tf::Variant null_value = Of(VT_NULL);
  RunCases({
      {"empty to I4", {}, VT_I4, S_OK, Of(VT_I4, 0)},
      {"empty to BOOL", {}, VT_BOOL, S_OK, Of(VT_BOOL, 0)},
      {"empty to DATE", {}, VT_DATE, S_OK, Of(VT_DATE, 0)},
      {"empty to text", {}, VT_BSTR, S_OK, Str(L"")},
      {"empty to NULL", {}, VT_NULL, S_OK, Of(VT_NULL)},
      {"empty to DISPATCH", {}, VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
      {"null to I4", null_value, VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"null to text", null_value, VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {"null to EMPTY", null_value, VT_EMPTY, S_OK, {}},
      {"error to I4", Of(VT_ERROR, 5), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"error to error", Of(VT_ERROR, 5), VT_ERROR, S_OK, Of(VT_ERROR, 5)},
  });
  // An empty text and a null text stay what they are.
  RunCases({
      {"empty text to text", Str(L""), VT_BSTR, S_OK, Str(L"")},
      {"null text to text", Str(nullptr), VT_BSTR, S_OK, Str(nullptr)},
  });
}

// VT_VARIANT, unknown type codes and I8 are refused as targets with DISP_E_BADVARTYPE, while
// by-reference targets and any change to or from an array are mismatches.
TEST(VariantChangeType, RefusesTypesItDoesNotConvert) {
  tf::Variant array(tf::SafeArray::CreateVector(VT_I4, 0, 2));
  RunCases({
      {"to VARIANT", Of(VT_I4, 1), VT_VARIANT, DISP_E_BADVARTYPE, {}},
      {"to an unknown type", Of(VT_I4, 1), 0x0FFF, DISP_E_BADVARTYPE, {}},
      {"to I8", Of(VT_I4, 1), VT_I8, DISP_E_BADVARTYPE, {}},
      {"to a reference", Of(VT_I4, 1), VT_BYREF | VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"array to I4", array, VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"array to another array", array, VT_ARRAY | VT_I2, DISP_E_TYPEMISMATCH, {}},
      {"I4 to array", Of(VT_I4, 1), VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH, {}},
  });
  VARIANT bad, out;
  VariantInit(&bad);
  VariantInit(&out);
  // A source whose type is not valid is reported as DISP_E_BADVARTYPE rather than as a mismatch.
  bad.vt = 0x7FFF;
  EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);

  // The same array type is a deep copy.
  ASSERT_EQ(VariantChangeType(&out, array.Get(), 0, VT_ARRAY | VT_I4), S_OK);
  EXPECT_NE(out.parray, array->parray);
  VariantClear(&out);
}

// References are followed to their values, including a referenced variant that is itself a
// reference; range checks apply to the referenced value, so 300 overflows UI1, and the referenced
// 2.5 rounds to 2. A null reference gives E_INVALIDARG.
TEST(VariantChangeType, FollowsReferences) {
  SHORT small = 300;
  BSTR text = SysAllocString(L"17");
  tf::Variant inner = Of(VT_R8, 2.5);
  LONG number = 9;
  VARIANT inner_ref;
  VariantInit(&inner_ref);
  inner_ref.vt = VT_BYREF | VT_I4;
  inner_ref.plVal = &number;
  // ref builds a by-reference variant that owns nothing, so the targets must outlive every case
  // built from it.
  auto ref = [](VARTYPE vt, void* target) {
    tf::Variant v;
    v.Get()->vt = vt;
    v.Get()->byref = target;
    return v;
  };
  RunCases({
      {"I2 by reference", ref(VT_BYREF | VT_I2, &small), VT_I4, S_OK, Of(VT_I4, 300)},
      {"I2 by reference past UI1", ref(VT_BYREF | VT_I2, &small), VT_UI1, DISP_E_OVERFLOW, {}},
      {"text by reference", ref(VT_BYREF | VT_BSTR, &text), VT_I4, S_OK, Of(VT_I4, 17)},
      {"variant by reference", ref(VT_BYREF | VT_VARIANT, inner.Get()), VT_I4, S_OK, Of(VT_I4, 2)},
      {"reference in a reference", ref(VT_BYREF | VT_VARIANT, &inner_ref), VT_BSTR, S_OK, Str(L"9")},
      {"null reference", ref(VT_BYREF | VT_I4, nullptr), VT_I4, E_INVALIDARG, {}},
  });
  // Converting a by-reference text in place leaves the referenced text alone.
  tf::Variant v = ref(VT_BYREF | VT_BSTR, &text);
  // Converting in place replaces the reference with an I2 that the variant owns.
  ASSERT_EQ(v.ChangeType(VT_I2), S_OK);
  EXPECT_EQ(std::wstring(text), L"17");
  // The same by-reference type copies the reference.
  VARIANT out;
  VariantInit(&out);
  tf::Variant r = ref(VT_BYREF | VT_BSTR, &text);
  ASSERT_EQ(VariantChangeType(&out, r.Get(), 0, VT_BYREF | VT_BSTR), S_OK);
  EXPECT_EQ(out.pbstrVal, &text);
  SysFreeString(text);
}

TEST(VariantChangeType, ClearsTheDestinationOnlyOnSuccess) {
  tf::Variant destination = Str(L"before");
  tf::Variant source = Str(L"12");
  ASSERT_EQ(VariantChangeType(destination.Get(), source.Get(), 0, VT_UI1), S_OK);  // the old text is freed
  EXPECT_EQ(destination->vt, VT_UI1);
  EXPECT_EQ(destination->bVal, 12);
  tf::Variant bad = Str(L"twelve");
  destination = Str(L"kept");
  EXPECT_EQ(VariantChangeType(destination.Get(), bad.Get(), 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(std::wstring(destination->bstrVal), L"kept");
  // The source's text is untouched by a conversion to another variant.
  EXPECT_EQ(std::wstring(source->bstrVal), L"12");
}

TEST(VariantChangeType, ObjectsConvertThroughQueryInterfaceAndTheirValue) {
  // answersDispatch=false makes plain refuse IDispatch, which the conversion to VT_DISPATCH below
  // relies on.
  CountingObject object;
  CountingObject plain(/*answersDispatch=*/false);
  {
    tf::Variant dispatch(static_cast<IDispatch*>(&object));
    tf::Variant unknown(static_cast<IUnknown*>(&object));
    tf::Variant plain_unknown(static_cast<IUnknown*>(&plain));
    EXPECT_EQ(object.Refs(), 2u);

    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, dispatch.Get(), 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(out.punkVal, static_cast<IUnknown*>(&object));
    EXPECT_EQ(object.Refs(), 3u);
    ASSERT_EQ(VariantChangeType(&out, unknown.Get(), 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(out.pdispVal, static_cast<IDispatch*>(&object));
    EXPECT_EQ(object.Refs(), 3u);  // the earlier result was released
    VariantClear(&out);
    // The failed query leaves plain with only the one reference held by plain_unknown.
    EXPECT_EQ(VariantChangeType(&out, plain_unknown.Get(), 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(plain.Refs(), 1u);
    EXPECT_EQ(VariantChangeType(&out, unknown.Get(), 0, VT_I4), DISP_E_TYPEMISMATCH);

    // Null objects convert to null objects.
    tf::Variant nothing(static_cast<IUnknown*>(nullptr));
    ASSERT_EQ(VariantChangeType(&out, nothing.Get(), 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(out.vt, VT_DISPATCH);
    EXPECT_EQ(out.pdispVal, nullptr);

    // An object stands for its value property, unless told not to.
    EXPECT_EQ(VariantChangeType(&out, dispatch.Get(), 0, VT_I4), DISP_E_TYPEMISMATCH);  // no property
    object.SetValue(*Str(L"7"));
    ASSERT_EQ(VariantChangeType(&out, dispatch.Get(), 0, VT_I4), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 7);
    // invokes counts Invoke calls; with VARIANT_NOVALUEPROP the property is not read, so the count
    // stays where it was.
    const int invokes = object.Invokes();
    EXPECT_EQ(VariantChangeType(&out, dispatch.Get(), VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(object.Invokes(), invokes);
    // A value that is itself an object is not read again.
    object.SetValue(*dispatch);
    EXPECT_EQ(VariantChangeType(&out, dispatch.Get(), 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(object.Invokes(), invokes + 1);
    // Storing an empty value replaces the object stored as its own value, before the scope ends
    // and the counts are checked.
    object.SetValue(*tf::Variant());
    VariantClear(&out);
  }
  EXPECT_EQ(object.Refs(), 0u);
  EXPECT_EQ(plain.Refs(), 0u);
}

TEST(VariantChangeType, IgnoresTheProcessLocale) {
  // setlocale with nullptr only asks for the current locale; the name is copied into saved because
  // the next setlocale call may overwrite the returned text.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr)
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  tf::Variant v = Str(L"1.5");
  const HRESULT parsed = v.ChangeType(VT_R8);
  const double value = v->dblVal;
  const HRESULT printed = v.ChangeType(VT_BSTR);
  const std::wstring text = v->vt == VT_BSTR ? v->bstrVal : L"";
  // The locale is restored before any check runs, so a failing expectation does not leave the
  // process in the changed locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(parsed, S_OK);
  EXPECT_EQ(value, 1.5);
  EXPECT_EQ(printed, S_OK);
  EXPECT_EQ(text, L"1.5");
}

}  // namespace
