/*
 * Keeps a table of the attribute identifiers the tool can name and type, and uses it in both
 * directions. ParseAttributeAssignment splits ID=VALUE, resolves the identifier by number or word,
 * and turns the text into the variant type of the table entry. AttributeValueText renders a
 * read-back variant, with words for data types, access and visibility. Bad command-line text
 * becomes a usage error that quotes the entry's form column.
 */
#include "tools/tagfile/attribute_ids.h"

#include <array>
#include <charconv>
#include <limits>
#include <new>
#include <vector>

#include "tfplatform/com/unique_safearray.h"
#include "tfserver/constants.h"
#include "tools/tagfile/attribute_arrays.h"
#include "tools/tagfile/iso_date.h"
#include "tools/tagfile/symbol_values.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The variant type of the bounds attributes; AttributeValueText compares vt against it exactly.
constexpr VARTYPE kLongArray = VT_ARRAY | VT_I4;

// Source (5004) is left out: the server takes no value for it.
constexpr auto kAttributeIds = std::to_array<AttributeId>({
    {ATTRIBUTE_DATATYPE, "datatype", VT_I4, true, "a data type name (INT, REAL, ...) or number"},
    {ATTRIBUTE_TIMESTAMP, "timestamp", VT_DATE, true, "a date such as 2026-12-16T09:30:00"},
    {ATTRIBUTE_ACCESS, "access", VT_I4, true, "r, w or rw"},
    {ATTRIBUTE_EUHI, "euhi", VT_R8, true, "a number such as 100 or -2.5"},
    {ATTRIBUTE_EULO, "eulo", VT_R8, true, "a number such as 100 or -2.5"},
    {ATTRIBUTE_ADDRESS, "address", VT_BSTR, true, "a text"},
    {ATTRIBUTE_CONNECTION, "connection", VT_BSTR, true, "a text"},
    {ATTRIBUTE_VISIBLE, "visible", VT_I4, true, "yes or no"},
    {ATTRIBUTE_BLOCKTYPE, "blocktype", VT_BSTR, true, "a text"},
    {ATTRIBUTE_LOWBOUNDS, "lowbounds", kLongArray, false, "whole numbers separated by commas (0,1)"},
    {ATTRIBUTE_HIGHBOUNDS, "highbounds", kLongArray, false, "whole numbers separated by commas (9,3)"},
    {ATTRIBUTE_SIZE, "size", VT_I4, true, "a whole number"},
    {ATTRIBUTE_OFFSET, "offset", VT_I4, true, "a whole number (bits)"},
});

// ASCII only: bytes outside A-Z, including those of UTF-8 sequences, are kept as they are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The whole text must parse as a LONG: "12" gives 12, while "", "-", "1.5", "+3" and values beyond
// LONG's range give nothing.
std::optional<LONG> WholeLong(std::string_view text) {
  LONG value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end) return std::nullopt;
  return value;
}

// ThrowUsage never returns, so callers can use this on a failure path in place of a value.
[[noreturn]] void RefuseValue(const AttributeId& attribute, std::string_view value) {
  ThrowUsage("--set " + std::string(attribute.word) + " takes " + std::string(attribute.form) + ", not '" +
             std::string(value) + "'");
}

// The bounds arrays count from 1, so that the dimensions they write are
// numbered as the append operations number them.
tf::Variant LongArray(const AttributeId& attribute, std::string_view text) {
  // Each comma-separated part must be a whole number: "0,1" gives {0,1}, while "0,,1" or a
  // trailing comma fails on the empty part, and the message quotes the whole text.
  std::vector<LONG> values;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::optional<LONG> value = WholeLong(rest.substr(0, comma));
    if (!value) RefuseValue(attribute, text);
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, 1, static_cast<ULONG>(values.size()));
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // With lower bound 1 and n values, the indices run 1..n, hence i + 1.
    LONG index = static_cast<LONG>(i) + 1;
    ThrowIfFailed(SafeArrayPutElement(array.Get(), &index, &values[i]), "cannot build the array of bounds");
  }
  return tf::Variant(std::move(array));
}

tf::Variant TypedValue(const AttributeId& attribute, std::string_view text) {
  // The parse helpers get the full option text so their messages name it, such as "--set
  // datatype".
  const std::string option = "--set " + std::string(attribute.word);
  switch (attribute.id) {
    case ATTRIBUTE_DATATYPE:
      return tf::Variant(ParseDataType(option, text));
    case ATTRIBUTE_ACCESS:
      return tf::Variant(ParseAccess(option, text));
    case ATTRIBUTE_VISIBLE:
      return tf::Variant(ParseVisible(option, text));
    case ATTRIBUTE_EUHI:
    case ATTRIBUTE_EULO:
      return tf::Variant(ParseLimit(option, text));
    case ATTRIBUTE_TIMESTAMP: {
      const std::optional<DATE> date = ParseIsoDate(text);
      if (!date) RefuseValue(attribute, text);
      return DateVariant(*date);
    }
    case ATTRIBUTE_SIZE:
    case ATTRIBUTE_OFFSET: {
      const std::optional<LONG> value = WholeLong(text);
      if (!value) RefuseValue(attribute, text);
      return tf::Variant(*value);
    }
    case ATTRIBUTE_LOWBOUNDS:
    case ATTRIBUTE_HIGHBOUNDS:
      return LongArray(attribute, text);
    // This branch serves the text attributes of the table (address, connection, blocktype); a
    // conversion that yields no BSTR is treated as out of memory.
    default: {
      tf::Variant value = tf::Variant::FromUtf8(text);
      if (value.Type() != VT_BSTR) throw std::bad_alloc();
      return value;
    }
  }
}

// WithWord(5, "INT") gives "5 (INT)"; a code with no word keeps just its number.
std::string WithWord(LONG code, const std::string& word) {
  return word.empty() ? std::to_string(code) : std::to_string(code) + " (" + word + ")";
}

}  // namespace

std::span<const AttributeId> KnownAttributeIds() { return kAttributeIds; }

// A linear search over the table; the first entry with a matching id wins.
const AttributeId* FindAttributeId(LONG id) {
  for (const AttributeId& attribute : kAttributeIds) {
    if (attribute.id == id) return &attribute;
  }
  return nullptr;
}

std::string AttributeWord(LONG id) {
  const AttributeId* attribute = FindAttributeId(id);
  return attribute == nullptr ? std::string() : std::string(attribute->word);
}

LONG ParseAttributeId(std::string_view text) {
  // A number is tried before any word, so a number the table lacks passes here and is refused
  // later by ParseAttributeAssignment.
  if (const std::optional<LONG> number = WholeLong(text)) return *number;
  const std::string lower = Lower(text);
  for (const AttributeId& attribute : kAttributeIds) {
    if (attribute.word == lower) return attribute.id;
  }
  std::string words;
  // The error message lists every known word in table order, separated by ", ".
  for (const AttributeId& attribute : kAttributeIds) {
    if (!words.empty()) words += ", ";
    words += attribute.word;
  }
  ThrowUsage("unknown attribute '" + std::string(text) + "': give a number or one of " + words);
}

AttributeAssignment ParseAttributeAssignment(std::string_view text) {
  const std::size_t equals = text.find('=');
  // Only the first '=' splits the text, so "address=a=b" sets address to "a=b"; "=5" fails as an
  // unknown attribute with an empty name.
  if (equals == std::string_view::npos) ThrowUsage("--set needs ID=VALUE, not '" + std::string(text) + "'");
  AttributeAssignment assignment;
  assignment.id = ParseAttributeId(text.substr(0, equals));
  assignment.text = std::string(text.substr(equals + 1));
  // An identifier given by number must still be in the table, because only the table says how to
  // type its value.
  const AttributeId* attribute = FindAttributeId(assignment.id);
  if (attribute == nullptr) {
    ThrowUsage("--set cannot type a value for the attribute " + std::to_string(assignment.id) +
               ": name one the tool knows (tagfile props --help lists them)");
  }
  assignment.value = TypedValue(*attribute, assignment.text);
  return assignment;
}

std::string AttributeValueText(LONG id, const VARIANT& value) {
  // Only VT_I4 values of these three attributes get words; any other type or id falls through to
  // the generic forms below.
  if (value.vt == VT_I4) {
    switch (id) {
      case ATTRIBUTE_DATATYPE:
        return WithWord(value.lVal, DataTypeName(value.lVal));
      case ATTRIBUTE_ACCESS:
        return WithWord(value.lVal, AccessWord(value.lVal));
      case ATTRIBUTE_VISIBLE:
        return WithWord(value.lVal, VisibleWord(value.lVal));
      default:
        break;
    }
  }
  if (value.vt == VT_DATE) return DateText(value.date, true);
  // The elements join with commas and no spaces, so an array holding 0 and 9 reads "0,9".
  if (value.vt == kLongArray) {
    std::string text;
    for (LONG element : ArrayLongs(value)) {
      if (!text.empty()) text += ',';
      text += std::to_string(element);
    }
    return text;
  }
  return VariantText(value);
}

// Any code other than the three named ones comes back as its decimal number.
std::string AttributeErrorText(LONG error) {
  switch (error) {
    case ATTRIBUTE_DONE:
      return "ok";
    case ATTRIBUTE_NOT_AVAILABLE:
      return "none for this element";
    case ATTRIBUTE_WRONG_TYPE:
      return "wrong type";
    default:
      return std::to_string(error);
  }
}

}  // namespace tagfile
