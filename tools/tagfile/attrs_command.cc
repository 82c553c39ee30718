// attrs: the attributes of one item through QueryAttributeIDs and
// GetDescription, both with full element names.
#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/status_names.h"
#include "tools/tagfile/text_table.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The attribute identifiers of the OPC data-access item properties.
constexpr LONG kCanonicalType = 1;
// These two ids select the special rendering in Shown and AttributeJson; every other id uses the
// generic variant text.
constexpr LONG kAccessRights = 5;

// The OPC access-rights bits: readable 1, writable 2.
std::string AccessText(LONG rights) {
  // Only the exact values 1, 2 and 3 get words; any other value, including 0, reads "none".
  switch (rights) {
    case 1:
      return "read";
    case 2:
      return "write";
    case 3:
      return "read/write";
    default:
      return "none";
  }
}

// One row merged by index from the parallel arrays of QueryAttributeIDs and GetDescription; status
// holds the per-attribute error code, read as an HRESULT.
struct Attribute {
  LONG id = 0;
  LONG var_type = 0;
  std::string text;
  tf::Variant value;
  HRESULT status = S_OK;
};

// How the value reads for a person: the canonical type as its variant type's
// number and name, access rights as text.
std::string Shown(const Attribute& attribute) {
  // A failed read shows its status instead of any value that came back.
  if (FAILED(attribute.status)) return "error: " + DescribeStatus(attribute.status);
  // The canonical type arrives as a VT_I2 holding a variant type number, shown as that number
  // followed by VarTypeName of it.
  if (attribute.id == kCanonicalType && attribute.value.Type() == VT_I2) {
    const SHORT type = attribute.value->iVal;
    return std::to_string(type) + " (" + VarTypeName(static_cast<VARTYPE>(type)) + ")";
  }
  if (attribute.id == kAccessRights && attribute.value.Type() == VT_I4) {
    return std::to_string(attribute.value->lVal) + " (" + AccessText(attribute.value->lVal) + ")";
  }
  return VariantText(*attribute.value);
}

// The attribute under its identifier and name, with its value or, when it
// could not be read, its status.
Json AttributeJson(const Attribute& attribute) {
  // The JSON carries either value fields or status and code, never both, depending on whether the
  // row's code is a failure.
  Json json = {{"id", attribute.id}, {"name", attribute.text}, {"varType", attribute.var_type}};
  if (FAILED(attribute.status)) {
    json["status"] = StatusName(attribute.status);
    json["code"] = StatusHex(attribute.status);
    return json;
  }
  json["value"] = VariantJson(*attribute.value);
  if (attribute.id == kCanonicalType && attribute.value.Type() == VT_I2) {
    json["typeName"] = VarTypeName(static_cast<VARTYPE>(attribute.value->iVal));
  }
  if (attribute.id == kAccessRights && attribute.value.Type() == VT_I4) {
    json["access"] = AccessText(attribute.value->lVal);
  }
  return json;
}

}  // namespace

int RunAttrs(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  ModuleSession session(call.module_path);
  session.Open(path);

  tf::Bstr element_name = tf::Bstr::FromUtf8(name);
  tf::Variant no_id;
  tf::Variant ids;
  tf::Variant var_types;
  tf::Variant texts;
  HRESULT status =
      session.NameSpace()->QueryAttributeIDs(element_name.Get(), *no_id, 1, ids.Put(), var_types.Put(), texts.Put());
  ThrowIfFailed(status, "cannot list the attributes of " + name, session.NameSpace());
  const std::vector<LONG> id_list = ArrayLongs(*ids);
  const std::vector<LONG> type_list = ArrayLongs(*var_types);
  const std::vector<std::string> text_list = ArrayTexts(*texts);

  // The listed identifiers are passed back in their listed order as a VT_I4 vector from 0, so the
  // values and errors returned can be matched to them by index.
  tf::SafeArray wanted = tf::SafeArray::CreateVector(VT_I4, 0, static_cast<ULONG>(id_list.size()));
  if (!wanted) throw std::bad_alloc();
  for (std::size_t i = 0; i < id_list.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    LONG id = id_list[i];
    ThrowIfFailed(SafeArrayPutElement(wanted.Get(), &index, &id), "cannot build the attribute list");
  }
  tf::Variant wanted_ids(std::move(wanted));
  tf::Variant values;
  tf::Variant errors;
  status = session.NameSpace()->GetDescription(element_name.Get(), *no_id, 1, *wanted_ids, values.Put(), errors.Put());
  ThrowIfFailed(status, "cannot read the attributes of " + name, session.NameSpace());
  std::vector<tf::Variant> value_list = ArrayElements(*values);
  const std::vector<LONG> error_list = ArrayLongs(*errors);
  // Everything needed is copied out of the server's arrays before the session closes.
  session.Close();

  // When an array is shorter than the id list, the missing fields keep their defaults: type 0,
  // empty text, empty value and S_OK.
  std::vector<Attribute> attributes(id_list.size());
  for (std::size_t i = 0; i < id_list.size(); ++i) {
    attributes[i].id = id_list[i];
    attributes[i].var_type = i < type_list.size() ? type_list[i] : 0;
    attributes[i].text = i < text_list.size() ? text_list[i] : std::string();
    if (i < value_list.size()) attributes[i].value = std::move(value_list[i]);
    attributes[i].status = i < error_list.size() ? error_list[i] : S_OK;
  }

  if (call.json) {
    Json listed = Json::array();
    for (const Attribute& attribute : attributes) listed.push_back(AttributeJson(attribute));
    call.out << JsonText({{"file", path}, {"name", name}, {"attributes", std::move(listed)}});
  } else {
    TextTable table({"ID", "ATTRIBUTE", "VALUE"});
    for (const Attribute& attribute : attributes) {
      table.AddRow({std::to_string(attribute.id), attribute.text, Shown(attribute)});
    }
    table.Print(call.out);
  }
  return 0;
}

}  // namespace tagfile
