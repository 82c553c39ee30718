/*
 * Converts between COM variants and the tool's strings, numbers and JSON. ArrayElements is the one
 * reader of safe arrays: it unwraps a by-reference variant and copies each element into an owning
 * tf::Variant, and VariantText, VariantJson, ArrayTexts and ArrayLongs all build on it. Scalars
 * are mapped by their type tag; dates print through the system time conversion and floats in their
 * shortest round-trip form. Failed array calls become ToolErrors, and a failed allocation of a
 * text or an array throws std::bad_alloc.
 */
#include "tools/tagfile/variant_values.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "tfplatform/com/date.h"
#include "tfplatform/com/text.h"
#include "tools/tagfile/status_names.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

SAFEARRAY* ArrayOf(const VARIANT& value) {
  // Without VT_ARRAY the variant holds no array; with VT_BYREF it holds a pointer to the array
  // pointer, and that pointer may be null.
  if ((value.vt & VT_ARRAY) == 0) return nullptr;
  if ((value.vt & VT_BYREF) != 0) return value.pparray != nullptr ? *value.pparray : nullptr;
  return value.parray;
}

// The shortest decimal form that reads back as `value`; for a float the
// shortest that reads back as the float, not as the double it widens to.
template <typename Number>
std::string ShortestText(Number value) {
  char text[64];
  // 64 characters hold any float or double in shortest form, so to_chars does not run out of room
  // here.
  const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), value);
  return std::string(std::begin(text), end.ptr);
}

// A float as JSON's number: the double its shortest text reads as, so 0.1f
// shows as 0.1 and not as 0.100000001490116.
double FloatForJson(float value) {
  const std::string text = ShortestText(value);
  double read = 0;
  const std::from_chars_result end = std::from_chars(text.data(), text.data() + text.size(), read);
  // If the text does not read back, the plain widened value is returned.
  return end.ec == std::errc() ? read : double{value};
}

// The variant with one level of reference removed.
const VARIANT& Deref(const VARIANT& value) {
  // Only VT_BYREF|VT_VARIANT is unwrapped, and only one level; other by-reference types pass
  // through unchanged.
  if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr) return *value.pvarVal;
  return value;
}

}  // namespace

std::string DateText(DATE date, bool iso) {
  SYSTEMTIME time{};
  // A date that the system conversion rejects is shown as the shortest text of its number instead.
  if (!VariantTimeToSystemTime(date, &time)) return ShortestText(date);
  char text[32];
  // Both forms show whole seconds only; the milliseconds of SYSTEMTIME are not printed. The iso
  // form puts a 'T' between date and time.
  std::snprintf(text, sizeof text, iso ? "%04u-%02u-%02uT%02u:%02u:%02u" : "%04u-%02u-%02u %02u:%02u:%02u",
                unsigned{time.wYear}, unsigned{time.wMonth}, unsigned{time.wDay}, unsigned{time.wHour},
                unsigned{time.wMinute}, unsigned{time.wSecond});
  return text;
}

tf::Bstr BstrFromUtf8(const std::string& text) {
  tf::Bstr made = tf::Bstr::FromUtf8(text);
  // A null result from FromUtf8 is treated as a failed allocation.
  if (made.IsNull()) throw std::bad_alloc();
  return made;
}

tf::Variant StringArrayVariant(const std::vector<std::string>& texts) {
  // The lower bound is 0, so text i goes to index i.
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    tf::Bstr text = tf::Bstr::FromUtf8(texts[i]);
    LONG index = static_cast<LONG>(i);
    // SafeArrayPutElement copies the text.
    ThrowIfFailed(SafeArrayPutElement(array.Get(), &index, text.Get()), "cannot build the array of names");
  }
  return tf::Variant(std::move(array));
}

std::vector<tf::Variant> ArrayElements(const VARIANT& given) {
  const VARIANT& value = Deref(given);
  std::vector<tf::Variant> elements;
  // An empty variant gives an empty list rather than an error.
  if (value.vt == VT_EMPTY) return elements;
  SAFEARRAY* array = ArrayOf(value);
  // Only one-dimensional arrays are read; anything else is reported with its type name.
  if (array == nullptr || SafeArrayGetDim(array) != 1) {
    throw ToolError("the server object handed back " + VarTypeName(value.vt) + " where an array was expected");
  }
  LONG lower = 0;
  LONG upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  const VARTYPE element_type = static_cast<VARTYPE>(value.vt & VT_TYPEMASK);
  // Both bounds are inclusive: a lower bound of 1 and an upper bound of 3 read three elements.
  for (LONG i = lower; i <= upper; ++i) {
    tf::Variant element;
    VARIANT* slot = element.Get();
    // A variant element is copied straight into the slot. For any other type the slot's type tag
    // is set first and the value is written into the union.
    if (element_type == VT_VARIANT) {
      ThrowIfFailed(SafeArrayGetElement(array, &i, slot), "cannot read an array element");
    } else {
      slot->vt = element_type;
      // The union's first bytes receive the element; SafeArrayGetElement
      // copies texts and adds references, so the variant owns what it holds.
      ThrowIfFailed(SafeArrayGetElement(array, &i, &slot->llVal), "cannot read an array element");
    }
    elements.push_back(std::move(element));
  }
  return elements;
}

std::vector<std::string> ArrayTexts(const VARIANT& value) {
  std::vector<std::string> texts;
  for (const tf::Variant& element : ArrayElements(value)) texts.push_back(VariantText(*element));
  return texts;
}

std::vector<LONG> ArrayLongs(const VARIANT& value) {
  std::vector<LONG> numbers;
  for (tf::Variant& element : ArrayElements(value)) {
    // Each element is converted in place to a 32-bit integer; one element that cannot be converted
    // ends the whole list with a ToolError.
    ThrowIfFailed(element.ChangeType(VT_I4), "the server object handed back a value that is no number");
    numbers.push_back(element->lVal);
  }
  return numbers;
}

std::string VarTypeName(VARTYPE type) {
  std::string prefix;
  // The flags come before the base type in the name, e.g. "VT_BYREF|VT_ARRAY|VT_BSTR" for a
  // reference to a string array.
  if ((type & VT_BYREF) != 0) prefix += "VT_BYREF|";
  if ((type & VT_ARRAY) != 0) prefix += "VT_ARRAY|";
  switch (type & VT_TYPEMASK) {
#define TAGFILE_VT(name) \
  case name:             \
    return prefix + #name;
    TAGFILE_VT(VT_EMPTY)
    TAGFILE_VT(VT_NULL)
    TAGFILE_VT(VT_I2)
    TAGFILE_VT(VT_I4)
    TAGFILE_VT(VT_R4)
    TAGFILE_VT(VT_R8)
    TAGFILE_VT(VT_CY)
    TAGFILE_VT(VT_DATE)
    TAGFILE_VT(VT_BSTR)
    TAGFILE_VT(VT_DISPATCH)
    TAGFILE_VT(VT_ERROR)
    TAGFILE_VT(VT_BOOL)
    TAGFILE_VT(VT_VARIANT)
    TAGFILE_VT(VT_UNKNOWN)
    TAGFILE_VT(VT_DECIMAL)
    TAGFILE_VT(VT_I1)
    TAGFILE_VT(VT_UI1)
    TAGFILE_VT(VT_UI2)
    TAGFILE_VT(VT_UI4)
    TAGFILE_VT(VT_I8)
    TAGFILE_VT(VT_UI8)
    TAGFILE_VT(VT_INT)
    TAGFILE_VT(VT_UINT)
    TAGFILE_VT(VT_VOID)
    TAGFILE_VT(VT_HRESULT)
#undef TAGFILE_VT
    default:
      // A type without a case is shown as "VT_" followed by its number.
      return prefix + "VT_" + std::to_string(type & VT_TYPEMASK);
  }
}

std::string VariantText(const VARIANT& given) {
  const VARIANT& value = Deref(given);
  // Deref runs first, so a by-reference variant shows the value it refers to.
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_BSTR:
      return tf::BstrToUtf8(value.bstrVal);
    case VT_I2:
      return std::to_string(value.iVal);
    case VT_I4:
    case VT_INT:
      return std::to_string(value.lVal);
    case VT_ERROR:
      // VT_ERROR is shown as the status's description, not as its number.
      return DescribeStatus(value.scode);
    case VT_I1:
      return std::to_string(static_cast<int>(value.cVal));
    case VT_UI1:
      return std::to_string(static_cast<unsigned>(value.bVal));
    case VT_UI2:
      return std::to_string(value.uiVal);
    case VT_UI4:
    case VT_UINT:
      return std::to_string(value.ulVal);
    case VT_I8:
      return std::to_string(value.llVal);
    case VT_UI8:
      return std::to_string(value.ullVal);
    case VT_R4:
      return ShortestText(value.fltVal);
    case VT_R8:
      return ShortestText(value.dblVal);
    case VT_DATE:
      return DateText(value.date, false);
    case VT_BOOL:
      // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
      return value.boolVal != 0 ? "true" : "false";
    default:
      break;
  }
  // Arrays are handled after the switch because their vt carries VT_ARRAY and so matches no case.
  // Elements print as "[1, 2, 3]", each through VariantText, so nested arrays nest in the text.
  if ((value.vt & VT_ARRAY) != 0) {
    std::string text = "[";
    for (const tf::Variant& element : ArrayElements(value)) {
      if (text.size() > 1) text += ", ";
      text += VariantText(*element);
    }
    return text + "]";
  }
  // Any other type shows its type name in angle brackets, e.g. "<VT_DISPATCH>".
  return std::string("<").append(VarTypeName(value.vt)).append(">");
}

Json VariantJson(const VARIANT& given) {
  const VARIANT& value = Deref(given);
  // Here arrays are tested before the switch and become JSON arrays of converted elements.
  if ((value.vt & VT_ARRAY) != 0) {
    Json array = Json::array();
    for (const tf::Variant& element : ArrayElements(value)) array.push_back(VariantJson(*element));
    return array;
  }
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return nullptr;
    case VT_BSTR:
      return tf::BstrToUtf8(value.bstrVal);
    case VT_I2:
      return value.iVal;
    case VT_I4:
    case VT_INT:
    // VT_ERROR is read through lVal, so JSON gets the status as a number, unlike VariantText,
    // which describes it.
    case VT_ERROR:
      return value.lVal;
    case VT_I1:
      return int{value.cVal};
    case VT_UI1:
      return value.bVal;
    case VT_UI2:
      return value.uiVal;
    case VT_UI4:
    case VT_UINT:
      return value.ulVal;
    case VT_I8:
      return value.llVal;
    case VT_UI8:
      return value.ullVal;
    case VT_R4:
      return FloatForJson(value.fltVal);
    case VT_R8:
      return value.dblVal;
    case VT_DATE:
      // Dates become ISO text with a 'T', since JSON has no date type.
      return DateText(value.date, true);
    case VT_BOOL:
      return value.boolVal != 0;
    default:
      // Other types fall back to VariantText, so they appear as JSON strings.
      return VariantText(value);
  }
}

}  // namespace tagfile
