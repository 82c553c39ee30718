// VariantChangeType: conversions among the convertible automation types.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/com/variant_internal.h"
#include "platform/com/variant_text.h"
#include "tfplatform/com/dispatch.h"

namespace {

using tf::com_detail::CopyVariantInto;

// The automation date range: 1 January 100 to 31 December 9999, 23:59:59.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958465.99999999;

// Lists the types Convert handles on either side. A value or target outside this list, such as
// VT_I8 or VT_CY, gives DISP_E_BADVARTYPE.
bool IsConvertible(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
    case VT_ERROR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return true;
    default:
      return false;
  }
}

bool IsIntegerType(VARTYPE vt) {
  return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4;
}

// Expects one of the six integer types; any other type falls into the default case and gets the
// VT_UI4 range.
void IntegerRange(VARTYPE vt, std::int64_t& low, std::int64_t& high) {
  switch (vt) {
    case VT_I1:
      low = INT8_MIN, high = INT8_MAX;
      break;
    case VT_I2:
      low = INT16_MIN, high = INT16_MAX;
      break;
    case VT_I4:
      low = INT32_MIN, high = INT32_MAX;
      break;
    case VT_UI1:
      low = 0, high = UINT8_MAX;
      break;
    case VT_UI2:
      low = 0, high = UINT16_MAX;
      break;
    default:  // VT_UI4
      low = 0, high = UINT32_MAX;
      break;
  }
}

// Rounds half to even whatever the floating-point rounding mode is.
double RoundHalfEven(double x) {
  // Only exact halves are adjusted: 2.5 gives 2.0 * round(1.25) = 2, 3.5 gives 2.0 * round(1.75) =
  // 4, and -2.5 gives -2. Every other value rounds to the nearest integer.
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return std::round(x);
}

// The value must already lie in the range of vt, so the casts keep it exactly.
void StoreInteger(VARTYPE vt, std::int64_t value, VARIANT& out) {
  out.vt = vt;
  switch (vt) {
    case VT_I1:
      out.cVal = static_cast<CHAR>(static_cast<signed char>(value));
      break;
    case VT_I2:
      out.iVal = static_cast<SHORT>(value);
      break;
    case VT_I4:
      out.lVal = static_cast<LONG>(value);
      break;
    case VT_UI1:
      out.bVal = static_cast<BYTE>(value);
      break;
    case VT_UI2:
      out.uiVal = static_cast<USHORT>(value);
      break;
    default:
      out.ulVal = static_cast<ULONG>(value);
      break;
  }
}

// A numeric source value: exact when integral, else a double.
struct Number {
  // Selects which of integer and real holds the value. integer is also set for a BOOL, as -1 or 0.
  bool integral;
  std::int64_t integer;
  double real;
  bool is_true;  // a BOOL that is true: all bits set in every integer type

  double AsDouble() const { return integral ? static_cast<double>(integer) : real; }
};

// Fills n from a number, a date, a boolean or an empty variant. VT_EMPTY reads as integral 0, and
// a VT_UI4 fits the 64-bit integer unchanged. Strings, NULL, errors and objects answer false.
bool ReadNumber(const VARIANT& v, Number& n) {
  n = Number{true, 0, 0.0, false};
  switch (v.vt) {
    case VT_EMPTY:
      return true;
    case VT_I1:
      n.integer = static_cast<signed char>(v.cVal);
      return true;
    case VT_I2:
      n.integer = v.iVal;
      return true;
    case VT_I4:
      n.integer = v.lVal;
      return true;
    case VT_UI1:
      n.integer = v.bVal;
      return true;
    case VT_UI2:
      n.integer = v.uiVal;
      return true;
    case VT_UI4:
      n.integer = v.ulVal;
      return true;
    case VT_BOOL:
      n.is_true = v.boolVal != VARIANT_FALSE;
      n.integer = n.is_true ? -1 : 0;
      return true;
    case VT_R4:
      n.integral = false, n.real = v.fltVal;
      return true;
    case VT_R8:
      n.integral = false, n.real = v.dblVal;
      return true;
    case VT_DATE:
      n.integral = false, n.real = v.date;
      return true;
    default:
      return false;
  }
}

// Integer targets are range-checked before they are stored, floating targets are widened or
// checked, and VT_BOOL treats any nonzero value as true. Any other target is a type mismatch.
HRESULT StoreNumber(const Number& n, VARTYPE vt, VARIANT& out) {
  if (IsIntegerType(vt)) {
    std::int64_t low, high;
    IntegerRange(vt, low, high);
    if (n.is_true) {
      // True keeps all bits set: 255 for VT_UI1, 65535 for VT_UI2, 4294967295 for VT_UI4, and -1
      // for the signed types.
      StoreInteger(vt, low == 0 ? high : -1, out);
      return S_OK;
    }
    if (n.integral) {
      // Integral values are checked exactly, so 300 into VT_I1 (range -128..127) overflows.
      if (n.integer < low || n.integer > high) return DISP_E_OVERFLOW;
      StoreInteger(vt, n.integer, out);
      return S_OK;
    }
    // Reals are rounded first and the rounded value is checked, so 127.4 fits VT_I1 as 127, but
    // 127.6 rounds to 128 and overflows.
    const double rounded = RoundHalfEven(n.real);
    // Also false for NaN.
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) return DISP_E_OVERFLOW;
    StoreInteger(vt, static_cast<std::int64_t>(rounded), out);
    return S_OK;
  }
  const double value = n.AsDouble();
  switch (vt) {
    case VT_R4:
      // Only a finite value beyond the float range overflows, such as 1e39; any other value is
      // narrowed by the cast.
      if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return DISP_E_OVERFLOW;
      out.vt = VT_R4;
      out.fltVal = static_cast<float>(value);
      return S_OK;
    case VT_R8:
      out.vt = VT_R8;
      out.dblVal = value;
      return S_OK;
    case VT_DATE:
      // The test is written so that NaN fails it as well.
      if (!(value >= kMinDate && value <= kMaxDate)) return DISP_E_OVERFLOW;
      out.vt = VT_DATE;
      out.date = value;
      return S_OK;
    case VT_BOOL:
      out.vt = VT_BOOL;
      // Reals and dates compare their double with zero, so 0.5 is true; an empty value is false.
      out.boolVal = (n.integral ? n.integer != 0 : n.real != 0) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT StoreText(const std::wstring& text, VARIANT& out) {
  // The length is passed so that the new string keeps every character of text, embedded nulls
  // included.
  BSTR made = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (made == nullptr) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.bstrVal = made;
  return S_OK;
}

// Booleans print as -1 or 0 unless VARIANT_ALPHABOOL asks for True or False. R4 keeps 7
// significant digits and R8 keeps 15, so 0.1f prints as 0.1. Integers reach the default case,
// which formats the 64-bit value that ReadNumber gives.
HRESULT ToText(const VARIANT& v, USHORT flags, VARIANT& out) {
  using namespace tf::com_detail;
  switch (v.vt) {
    case VT_EMPTY:
      return StoreText(std::wstring(), out);
    case VT_BOOL:
      if ((flags & VARIANT_ALPHABOOL) != 0) return StoreText(v.boolVal != VARIANT_FALSE ? L"True" : L"False", out);
      return StoreText(v.boolVal != VARIANT_FALSE ? L"-1" : L"0", out);
    case VT_R4:
      return StoreText(FormatFloat(v.fltVal, 7), out);
    case VT_R8:
      return StoreText(FormatFloat(v.dblVal, 15), out);
    case VT_DATE: {
      std::wstring text;
      const HRESULT hr = FormatDate(v.date, text);
      // A date that FormatDate cannot print returns its error without making a string.
      return FAILED(hr) ? hr : StoreText(text, out);
    }
    default: {
      Number n;
      if (!ReadNumber(v, n)) return DISP_E_TYPEMISMATCH;
      return StoreText(FormatInteger(n.integer), out);
    }
  }
}

// Booleans and dates use their own parsers. Integer and floating targets parse a double and go
// through StoreNumber, so "2.5" into VT_I2 gives 2 and "300" into VT_UI1 overflows. Any other
// target, such as VT_UNKNOWN, is a type mismatch.
HRESULT FromText(BSTR text, VARTYPE vt, VARIANT& out) {
  using namespace tf::com_detail;
  const std::wstring_view view(text == nullptr ? L"" : text, SysStringLen(text));
  if (vt == VT_BOOL) {
    bool value = false;
    const HRESULT hr = ParseBool(view, value);
    if (FAILED(hr)) return hr;
    out.vt = VT_BOOL;
    out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  if (vt == VT_DATE) {
    DATE date = 0;
    const HRESULT hr = ParseDate(view, date);
    if (FAILED(hr)) return hr;
    out.vt = VT_DATE;
    out.date = date;
    return S_OK;
  }
  if (!IsIntegerType(vt) && vt != VT_R4 && vt != VT_R8) return DISP_E_TYPEMISMATCH;
  // The parsed value is marked not integral, so StoreNumber rounds it even when the text is a
  // whole number.
  Number n{false, 0, 0.0, false};
  const HRESULT hr = ParseNumber(view, n.real);
  return FAILED(hr) ? hr : StoreNumber(n, vt, out);
}

// out is set to the target type with a null pointer first, so a null object converts to a null
// interface with S_OK. The interface that QueryInterface returns carries its own reference, which
// out then owns. A refusal, or a success that yields no pointer, becomes DISP_E_TYPEMISMATCH;
// other failures pass through, and out is left empty on any failure.
HRESULT QueryInto(IUnknown* object, VARTYPE vt, VARIANT& out) {
  out.vt = vt;
  out.punkVal = nullptr;
  if (object == nullptr) return S_OK;
  void* interface = nullptr;
  const HRESULT hr = object->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &interface);
  if (FAILED(hr) || interface == nullptr) {
    VariantInit(&out);
    return hr == E_NOINTERFACE || SUCCEEDED(hr) ? DISP_E_TYPEMISMATCH : hr;
  }
  if (vt == VT_DISPATCH)
    out.pdispVal = static_cast<IDispatch*>(interface);
  else
    out.punkVal = static_cast<IUnknown*>(interface);
  return S_OK;
}

HRESULT Convert(const VARIANT& v, LCID lcid, USHORT flags, VARTYPE vt, VARIANT& out);

// An object stands for the value of its DISPID_VALUE property.
HRESULT FromValueProperty(IDispatch* object, LCID lcid, USHORT flags, VARTYPE vt, VARIANT& out) {
  // VARIANT_NOVALUEPROP forbids this lookup, and a null object has no value to read.
  if ((flags & VARIANT_NOVALUEPROP) != 0 || object == nullptr) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  const HRESULT invoked =
      object->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
  if (FAILED(invoked)) {
    VariantClear(&value);
    // Any failure other than running out of memory is reported as a type mismatch, and whatever
    // Invoke stored in value is freed first.
    return invoked == E_OUTOFMEMORY ? invoked : DISP_E_TYPEMISMATCH;
  }
  // The value is read once: an object that answers with another object does
  // not lead to a second call.
  const HRESULT hr = VariantChangeTypeEx(&out, &value, lcid, static_cast<USHORT>(flags | VARIANT_NOVALUEPROP), vt);
  VariantClear(&value);
  return hr;
}

// v is not by reference and differs in type from vt; out is empty.
HRESULT Convert(const VARIANT& v, LCID lcid, USHORT flags, VARTYPE vt, VARIANT& out) {
  // Converting to VT_EMPTY succeeds with out still empty.
  if (vt == VT_EMPTY) return S_OK;  // any value can be dropped
  // An array converts only to its own type, which is handled before Convert is called. An invalid
  // array target is reported as a bad type rather than a mismatch.
  if (((v.vt | vt) & VT_ARRAY) != 0) {
    if (!tf::com_detail::IsValidVariantType(vt)) return DISP_E_BADVARTYPE;
    return DISP_E_TYPEMISMATCH;
  }
  if (!IsConvertible(v.vt) || !IsConvertible(vt)) return DISP_E_BADVARTYPE;
  switch (v.vt) {
    case VT_NULL:
    case VT_ERROR:
      return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
      // An unknown pointer becomes a dispatch pointer only by asking the object for IDispatch.
      return vt == VT_DISPATCH ? QueryInto(v.punkVal, vt, out) : DISP_E_TYPEMISMATCH;
    case VT_DISPATCH:
      if (vt == VT_UNKNOWN) return QueryInto(v.pdispVal, vt, out);
      // A dispatch pointer becomes an unknown pointer by a query. Any other target goes through
      // the value property, so an object whose value is 5 converts to VT_I4 5.
      return FromValueProperty(v.pdispVal, lcid, flags, vt, out);
    case VT_BSTR:
      return FromText(v.bstrVal, vt, out);
    default:
      break;
  }
  // Empty, numbers, dates and booleans.
  if (vt == VT_NULL) {
    // Only an empty value becomes VT_NULL; a number, a date or a boolean does not.
    if (v.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out.vt = VT_NULL;
    return S_OK;
  }
  if (vt == VT_BSTR) return ToText(v, flags, out);
  Number n;
  if (!ReadNumber(v, n)) return DISP_E_TYPEMISMATCH;
  return StoreNumber(n, vt, out);
}

}  // namespace

extern "C" {

// The result is built in a separate empty variant and moved into the destination only after the
// destination is cleared, so on any failure the destination keeps its old value. Requests for the
// same type are copies, reference targets are refused, and other sources are dereferenced first. A
// VT_BYREF|VT_I4 asked for as VT_I4 is copied as the reference itself, but asked for as VT_R8 it
// is converted from its target.
HRESULT VariantChangeTypeEx(VARIANTARG* destination, const VARIANTARG* source, LCID lcid, USHORT flags, VARTYPE vt) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  if (!tf::com_detail::IsValidVariantType(source->vt)) return DISP_E_BADVARTYPE;
  VARIANT result;
  VariantInit(&result);
  HRESULT hr;
  if (vt == source->vt) {
    if (destination == source) return S_OK;
    hr = CopyVariantInto(&result, *source);
  } else if ((vt & VT_BYREF) != 0) {
    // A reference is never a result: a valid reference type is a mismatch and an invalid one is a
    // bad type.
    hr = tf::com_detail::IsValidVariantType(vt) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
  } else {
    VARIANT view;
    hr = tf::com_detail::Dereference(*source, view);
    if (SUCCEEDED(hr)) hr = view.vt == vt ? CopyVariantInto(&result, view) : Convert(view, lcid, flags, vt, result);
  }
  if (FAILED(hr)) return hr;
  // The result owns all it holds, so clearing the destination cannot touch it
  // even when the destination is the source.
  hr = VariantClear(destination);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *destination = result;
  return S_OK;
}

// The locale reaches only the value-property call; the text rules above do not take it.
HRESULT VariantChangeType(VARIANTARG* destination, const VARIANTARG* source, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(destination, source, LOCALE_USER_DEFAULT, flags, vt);
}

}  // extern "C"
