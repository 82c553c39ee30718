// The attribute identifiers of a tag file's elements as the props and insert
// commands name them: by number or by word (datatype, address, ...), each
// with the variant type its value takes, and a value typed from the text
// "ID=VALUE" of the command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tfplatform/com/types.h"
#include "tfplatform/com/unique_variant.h"

namespace tagfile {

struct AttributeId {
  LONG id;
  std::string_view word;  // "datatype"
  VARTYPE var_type;       // what a written value is: VT_I4, VT_R8, VT_BSTR, VT_DATE or VT_ARRAY | VT_I4
  bool readable;          // GetProperties has a column for it (for a symbol, a member or both)
  std::string_view form;  // the value's form on the command line, for help and messages
};

// Every identifier the tool knows, in the order of their numbers.
std::span<const AttributeId> KnownAttributeIds();
// The entry of a number, or none for one the tool does not know.
const AttributeId* FindAttributeId(LONG id);
// The word of a number; empty for one the tool does not know.
std::string AttributeWord(LONG id);

// A word (any ASCII case) or a 32-bit number; a usage error names `text`
// for anything else.
LONG ParseAttributeId(std::string_view text);

// One "ID=VALUE" of --set: the identifier and its value as the variant type
// the attribute takes. A usage error names an identifier the tool cannot
// type (an unknown word or number) and a value of the wrong form.
struct AttributeAssignment {
  LONG id = 0;
  tf::Variant value;
  std::string text;  // VALUE as given
};
AttributeAssignment ParseAttributeAssignment(std::string_view text);

// A value read back for a person: data types, access rights and visibility
// with their words ("5 (INT)", "3 (rw)"), dates in ISO form, arrays as
// "0,1"; empty for an empty value.
std::string AttributeValueText(LONG id, const VARIANT& value);

// The per-attribute error code as words: "ok", "none for this element",
// "wrong type".
std::string AttributeErrorText(LONG error);

}  // namespace tagfile
