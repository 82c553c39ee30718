// Automation values as the command reads and writes them: arrays to and from
// lists, variants as text for people and as JSON for scripts, and the names
// of variant types.
#pragma once

#include <string>
#include <vector>

#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/json_writer.h"

namespace tagfile {

// A text as a BSTR; throws std::bad_alloc when it cannot be made.
tf::Bstr BstrFromUtf8(const std::string& text);

// A variant holding a one-dimensional array of text strings, lower bound 0.
tf::Variant StringArrayVariant(const std::vector<std::string>& texts);

// The elements of a one-dimensional array that a variant holds (directly or by
// reference), each as a variant; an empty variant gives an empty list. Throws
// a ToolError for anything else.
std::vector<tf::Variant> ArrayElements(const VARIANT& value);
// The same, each element changed to a text or to a 32-bit integer.
std::vector<std::string> ArrayTexts(const VARIANT& value);
std::vector<LONG> ArrayLongs(const VARIANT& value);

// A date as "YYYY-MM-DD hh:mm:ss", or with `iso` as "YYYY-MM-DDThh:mm:ss";
// a date out of range as its number.
std::string DateText(DATE date, bool iso);

// "VT_I2", "VT_BSTR", "VT_ARRAY|VT_VARIANT", ...; "VT_<n>" for unknown types.
std::string VarTypeName(VARTYPE type);
// The value for a person: texts as they are, numbers in decimal (floating
// point ones in their shortest form that reads back the same), dates as
// "YYYY-MM-DD hh:mm:ss", booleans "true"/"false", empty as "".
std::string VariantText(const VARIANT& value);
// The value as JSON: texts and dates (ISO form) as strings, numbers, booleans,
// arrays as arrays, empty and null as null.
Json VariantJson(const VARIANT& value);

}  // namespace tagfile
