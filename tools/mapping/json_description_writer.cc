#include "tools/mapping/json_description_writer.h"

#include <stdexcept>
#include <string_view>

#include "tfserver/constants.h"
#include "tools/mapping/column_words.h"
#include "tools/mapping/item_name.h"
#include "tools/mapping/json_text.h"
#include "tools/mapping/number_text.h"
#include "tools/mapping/writable_item.h"

namespace mapping {
namespace {

// A byte column: its word where the code has one, else the number.
void WriteCode(std::ostream& out, int code, std::string_view word) {
  if (word.empty()) {
    out << code;
  } else {
    WriteJsonText(out, word);
  }
}

void WriteBool(std::ostream& out, bool value) { out << (value ? "true" : "false"); }

}  // namespace

JsonDescriptionWriter::JsonDescriptionWriter(std::ostream& out) : out_(out) {}

void JsonDescriptionWriter::Begin() {
  if (begun_) return;
  out_ << "{\n  \"format\": \"tfserver-mapping\",\n  \"version\": 1,\n  \"resources\": [";
  begun_ = true;
}

void JsonDescriptionWriter::EnterGroup(Group group, const std::string& item) {
  if (!in_resource_) throw std::invalid_argument(item + " comes before any resource");
  if (group_ == group) return;
  if (group == Group::kSymbols ? symbols_written_ : blocks_written_) {
    throw std::invalid_argument(item + " comes after the resource's " +
                                (group == Group::kSymbols ? "blocks" : "symbols") +
                                ", but its symbols and its blocks must each come together");
  }
  if (group_ != Group::kNone) out_ << (group_empty_ ? "]" : "\n      ]");
  out_ << ",\n      " << (group == Group::kSymbols ? "\"symbols\": [" : "\"blocks\": [");
  (group == Group::kSymbols ? symbols_written_ : blocks_written_) = true;
  group_ = group;
  group_empty_ = true;
}

void JsonDescriptionWriter::EndResource() {
  if (!in_resource_) return;
  if (group_ != Group::kNone) out_ << (group_empty_ ? "]" : "\n      ]");
  out_ << "\n    }";
  in_resource_ = false;
}

void JsonDescriptionWriter::OnResource(const ResourceDescription& resource, const InputPlace& /*place*/) {
  CheckWritable(resource);
  Begin();
  EndResource();
  out_ << (any_resource_ ? ",\n    {\n" : "\n    {\n");
  out_ << "      \"name\": ";
  WriteJsonText(out_, resource.name);
  out_ << ",\n      \"vextPath\": ";
  WriteJsonTextOrNull(out_, resource.vext_path);
  out_ << ",\n      \"dcomAddress\": ";
  WriteJsonTextOrNull(out_, resource.dcom_address);
  out_ << ",\n      \"instanceName\": ";
  WriteJsonTextOrNull(out_, resource.instance_name);
  out_ << ",\n      \"moniker\": ";
  WriteJsonTextOrNull(out_, resource.moniker);
  out_ << ",\n      \"version\": ";
  WriteJsonTextOrNull(out_, resource.version);
  out_ << ",\n      \"default\": ";
  WriteBool(out_, resource.is_default);
  out_ << ",\n      \"connections\": [";
  bool first = true;
  for (const ConnectionDescription& connection : resource.connections) {
    out_ << (first ? "\n        {\"name\": " : ",\n        {\"name\": ");
    WriteJsonText(out_, connection.name);
    out_ << ", \"default\": ";
    WriteBool(out_, connection.is_default);
    out_ << '}';
    first = false;
  }
  out_ << (first ? "]" : "\n      ]");
  any_resource_ = true;
  in_resource_ = true;
  resource_name_ = resource.name;
  group_ = Group::kNone;
  symbols_written_ = false;
  blocks_written_ = false;
}

void JsonDescriptionWriter::OnSymbol(const SymbolDescription& symbol, const InputPlace& /*place*/) {
  CheckWritable(symbol, resource_name_);
  EnterGroup(Group::kSymbols, "symbol " + QuotedName(symbol.name));
  out_ << (group_empty_ ? "\n        {\"name\": " : ",\n        {\"name\": ");
  group_empty_ = false;
  WriteJsonText(out_, symbol.name);
  out_ << ", \"dataType\": ";
  WriteCode(out_, symbol.data_type, DataTypeName(symbol.data_type));
  out_ << ", \"address\": ";
  WriteJsonTextOrNull(out_, symbol.address);
  out_ << ", \"blockType\": ";
  WriteJsonTextOrNull(out_, symbol.block_type);
  out_ << ", \"source\": ";
  WriteCode(out_, symbol.source, SourceWord(symbol.source));
  out_ << ", \"connection\": ";
  WriteJsonTextOrNull(out_, symbol.connection);
  out_ << ", \"visible\": ";
  WriteCode(out_, symbol.visible, VisibleWord(symbol.visible));
  out_ << ", \"access\": ";
  WriteCode(out_, symbol.access, AccessWord(symbol.access));
  out_ << ", \"euHi\": " << ShortestNumberText(symbol.eu_hi);
  out_ << ", \"euLo\": " << ShortestNumberText(symbol.eu_lo) << '}';
}

void JsonDescriptionWriter::WriteMember(const MemberDescription& member, int depth) {
  out_ << '\n' << std::string(static_cast<std::size_t>(8 + 2 * depth), ' ') << "{\"name\": ";
  WriteJsonText(out_, member.name);
  out_ << ", \"dataType\": ";
  WriteCode(out_, member.data_type, DataTypeName(member.data_type));
  out_ << ", \"offset\": " << member.offset << ", \"size\": " << member.size << ", \"typeName\": ";
  WriteJsonTextOrNull(out_, member.type_name);
  out_ << ", \"connection\": ";
  WriteJsonTextOrNull(out_, member.connection);
  out_ << ", \"dimensions\": [";
  bool first = true;
  for (const Dimension& dimension : member.dimensions) {
    out_ << (first ? "[" : ", [") << dimension.low << ", " << dimension.high << ']';
    first = false;
  }
  out_ << ']';
  // Only a structured member has members, and it always shows them.
  if (!member.members.empty() || member.data_type == TYPE_STRUCT) {
    out_ << ", \"members\": [";
    first = true;
    for (const MemberDescription& child : member.members) {
      if (!first) out_ << ',';
      WriteMember(child, depth + 1);
      first = false;
    }
    out_ << ']';
  }
  out_ << '}';
}

void JsonDescriptionWriter::OnBlock(const BlockDescription& block, const InputPlace& /*place*/) {
  CheckWritable(block, resource_name_, 0);
  EnterGroup(Group::kBlocks, "block " + QuotedName(block.block_type));
  out_ << (group_empty_ ? "\n        {\"blockType\": " : ",\n        {\"blockType\": ");
  group_empty_ = false;
  WriteJsonText(out_, block.block_type);
  out_ << ", \"tagName\": ";
  WriteJsonText(out_, block.tag_name);
  out_ << ", \"size\": " << block.size << ", \"members\": [";
  bool first = true;
  for (const MemberDescription& member : block.members) {
    if (!first) out_ << ',';
    WriteMember(member, 1);
    first = false;
  }
  out_ << "]}";
}

void JsonDescriptionWriter::OnEnd() {
  Begin();
  EndResource();
  out_ << (any_resource_ ? "\n  ]\n}\n" : "]\n}\n");
  out_.flush();
}

}  // namespace mapping
