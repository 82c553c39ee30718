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
constexpr LONG kAccessRights = 5;

// The OPC access-rights bits: readable 1, writable 2.
std::string AccessText(LONG rights) {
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

struct Attribute {
  LONG id = 0;
  LONG varType = 0;
  std::string text;
  tf::Variant value;
  HRESULT status = S_OK;
};

// How the value reads for a person: the canonical type as its variant type's
// number and name, access rights as text.
std::string Shown(const Attribute& attribute) {
  if (FAILED(attribute.status)) return "error: " + DescribeStatus(attribute.status);
  if (attribute.id == kCanonicalType && attribute.value.Type() == VT_I2) {
    const SHORT type = attribute.value->iVal;
    return std::to_string(type) + " (" + VarTypeName(static_cast<VARTYPE>(type)) + ")";
  }
  if (attribute.id == kAccessRights && attribute.value.Type() == VT_I4) {
    return std::to_string(attribute.value->lVal) + " (" + AccessText(attribute.value->lVal) + ")";
  }
  return VariantText(*attribute.value);
}

void WriteJson(const Attribute& attribute, JsonWriter& json) {
  json.BeginObject().Key("id").Number(std::int64_t{attribute.id}).Key("text").String(attribute.text);
  json.Key("varType").Number(std::int64_t{attribute.varType});
  if (FAILED(attribute.status)) {
    json.Key("status").String(StatusName(attribute.status)).Key("code").String(StatusHex(attribute.status));
  } else {
    json.Key("value");
    WriteVariantJson(json, *attribute.value);
    if (attribute.id == kCanonicalType && attribute.value.Type() == VT_I2) {
      json.Key("typeName").String(VarTypeName(static_cast<VARTYPE>(attribute.value->iVal)));
    }
    if (attribute.id == kAccessRights && attribute.value.Type() == VT_I4) {
      json.Key("access").String(AccessText(attribute.value->lVal));
    }
  }
  json.EndObject();
}

}  // namespace

int RunAttrs(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, 2);
  const std::string& name = call.args.Positionals()[1];
  ModuleSession session(call.modulePath);
  session.Open(path);

  tf::Bstr elementName = tf::Bstr::FromUtf8(name);
  tf::Variant noId;
  tf::Variant ids;
  tf::Variant varTypes;
  tf::Variant texts;
  HRESULT status =
      session.NameSpace()->QueryAttributeIDs(elementName.Get(), *noId, 1, ids.Put(), varTypes.Put(), texts.Put());
  ThrowIfFailed(status, "cannot list the attributes of " + name);
  const std::vector<LONG> idList = ArrayLongs(*ids);
  const std::vector<LONG> typeList = ArrayLongs(*varTypes);
  const std::vector<std::string> textList = ArrayTexts(*texts);

  tf::SafeArray wanted = tf::SafeArray::CreateVector(VT_I4, 0, static_cast<ULONG>(idList.size()));
  if (!wanted) throw std::bad_alloc();
  for (std::size_t i = 0; i < idList.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    LONG id = idList[i];
    ThrowIfFailed(SafeArrayPutElement(wanted.Get(), &index, &id), "cannot build the attribute list");
  }
  tf::Variant wantedIds(std::move(wanted));
  tf::Variant values;
  tf::Variant errors;
  status = session.NameSpace()->GetDescription(elementName.Get(), *noId, 1, *wantedIds, values.Put(), errors.Put());
  ThrowIfFailed(status, "cannot read the attributes of " + name);
  std::vector<tf::Variant> valueList = ArrayElements(*values);
  const std::vector<LONG> errorList = ArrayLongs(*errors);
  session.Close();

  std::vector<Attribute> attributes(idList.size());
  for (std::size_t i = 0; i < idList.size(); ++i) {
    attributes[i].id = idList[i];
    attributes[i].varType = i < typeList.size() ? typeList[i] : 0;
    attributes[i].text = i < textList.size() ? textList[i] : std::string();
    if (i < valueList.size()) attributes[i].value = std::move(valueList[i]);
    attributes[i].status = i < errorList.size() ? errorList[i] : S_OK;
  }

  if (call.json) {
    JsonWriter json;
    json.BeginObject().Key("file").String(path).Key("name").String(name).Key("attributes").BeginArray();
    for (const Attribute& attribute : attributes) WriteJson(attribute, json);
    call.out << json.EndArray().EndObject().Text();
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
