/*
 * Turns the sink calls into the JSON mapping file as they arrive, keeping only the state needed to
 * place brackets and commas: whether the header is out, whether a resource is open, which of its
 * two arrays is open and whether that array is still empty. OnResource closes the previous
 * resource and writes the new one's fields. OnSymbol and OnBlock open or switch their array
 * through EnterGroup and build each item in text_ before handing it to the stream. OnEnd closes
 * whatever is still open.
 */
#include "tools/mapping/json_description_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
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

void WriteBool(std::ostream& out, bool value) { out << (value ? "true" : "false"); }

void AppendInteger(std::string& out, long value) {
  std::array<char, 24> digits{};
  // to_chars writes no terminator, so the digits run from the buffer's start to the returned
  // pointer; 24 bytes hold any long with its sign.
  const std::to_chars_result end = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), end.ptr);
}

// A byte column: its word where the code has one, else the number.
void AppendCode(std::string& out, int code, std::string_view word) {
  // An empty word means the code has none, so such a code goes out as a bare JSON number rather
  // than a string.
  if (word.empty()) {
    AppendInteger(out, code);
  } else {
    AppendJsonText(out, word);
  }
}

// A block's text goes to the stream whenever it has grown past this.
constexpr std::size_t kFlushAt = 64 * 1024;

// Indentation of the deepest members the writer takes (64 levels).
constexpr std::string_view kBlanks =
    "                                                                                                    "
    "                                                                                                    "
    "                                              ";

}  // namespace

JsonDescriptionWriter::JsonDescriptionWriter(std::ostream& out) : out_(out) {}

void JsonDescriptionWriter::Begin() {
  // Both OnResource and OnEnd call this, so the header is written once, including for a
  // description with no resource at all.
  if (begun_) return;
  out_ << "{\n  \"format\": \"tfserver-mapping\",\n  \"version\": 1,\n  \"resources\": [";
  begun_ = true;
}

void JsonDescriptionWriter::EnterGroup(Group group, std::string_view kind, std::string_view name) {
  // The item's name is made only for a message: it costs more than writing it.
  auto item = [&] { return std::string(kind) + " " + QuotedName(name); };
  // Every refusal comes before any output, so a refused item leaves the file as it was.
  if (!in_resource_) throw std::invalid_argument(item() + " comes before any resource");
  // Each later symbol or block of a run lands here and only adds its element to the array already
  // open.
  if (group_ == group) return;
  // A group that was written and then left may not be opened again: after symbols, then blocks, a
  // further symbol finds symbols_written_ set and is refused.
  if (group == Group::kSymbols ? symbols_written_ : blocks_written_) {
    throw std::invalid_argument(item() + " comes after the resource's " +
                                (group == Group::kSymbols ? "blocks" : "symbols") +
                                ", but its symbols and its blocks must each come together");
  }
  // An empty array closes on the same line as its "[", a filled one on its own line at the
  // resource's field indentation.
  if (group_ != Group::kNone) out_ << (group_empty_ ? "]" : "\n      ]");
  // The leading comma is always needed, because the resource's connections field comes before
  // either array.
  out_ << ",\n      " << (group == Group::kSymbols ? "\"symbols\": [" : "\"blocks\": [");
  (group == Group::kSymbols ? symbols_written_ : blocks_written_) = true;
  group_ = group;
  // Lets the first element of the new array go without a leading comma.
  group_empty_ = true;
}

void JsonDescriptionWriter::EndResource() {
  // Nothing is open before the first resource or after a resource has been closed, so callers need
  // not check first.
  if (!in_resource_) return;
  // A resource with neither symbols nor blocks gets no such key at all.
  if (group_ != Group::kNone) out_ << (group_empty_ ? "]" : "\n      ]");
  out_ << "\n    }";
  in_resource_ = false;
}

void JsonDescriptionWriter::OnResource(const ResourceDescription& resource, const InputPlace& /*place*/) {
  // The check runs before Begin, so a refused first resource leaves the stream untouched.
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
  // An empty connection list stays "[]" on one line.
  out_ << (first ? "]" : "\n      ]");
  any_resource_ = true;
  in_resource_ = true;
  // Kept for the symbol and block checks, whose messages name the resource.
  resource_name_ = resource.name;
  // The new resource starts with neither array opened nor written.
  group_ = Group::kNone;
  symbols_written_ = false;
  blocks_written_ = false;
}

void JsonDescriptionWriter::FlushText() {
  out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.clear();
}

void JsonDescriptionWriter::OnSymbol(const SymbolDescription& symbol, const InputPlace& /*place*/) {
  CheckWritable(symbol, resource_name_);
  EnterGroup(Group::kSymbols, "symbol", symbol.name);
  // EnterGroup set group_empty_ when the array opened, so only the first symbol of the array goes
  // without a comma.
  text_ += group_empty_ ? "\n        {\"name\": " : ",\n        {\"name\": ";
  group_empty_ = false;
  AppendJsonText(text_, symbol.name);
  text_ += ", \"dataType\": ";
  AppendCode(text_, symbol.data_type, DataTypeName(symbol.data_type));
  text_ += ", \"address\": ";
  AppendJsonTextOrNull(text_, symbol.address);
  text_ += ", \"blockType\": ";
  AppendJsonTextOrNull(text_, symbol.block_type);
  text_ += ", \"source\": ";
  AppendCode(text_, symbol.source, SourceWord(symbol.source));
  text_ += ", \"connection\": ";
  AppendJsonTextOrNull(text_, symbol.connection);
  text_ += ", \"visible\": ";
  AppendCode(text_, symbol.visible, VisibleWord(symbol.visible));
  text_ += ", \"access\": ";
  AppendCode(text_, symbol.access, AccessWord(symbol.access));
  text_ += ", \"euHi\": ";
  // Only finite values reach this point, because CheckWritable refused the rest.
  text_ += ShortestNumberText(symbol.eu_hi);
  text_ += ", \"euLo\": ";
  text_ += ShortestNumberText(symbol.eu_lo);
  text_ += '}';
  FlushText();
}

void JsonDescriptionWriter::AppendMember(const MemberDescription& member, int depth) {
  text_ += '\n';
  // Depth 1 gives 10 blanks and depth 2 gives 12; capping at kBlanks' size keeps substr in range
  // at any depth.
  text_ += kBlanks.substr(0, std::min(kBlanks.size(), static_cast<std::size_t>(8 + 2 * depth)));
  text_ += "{\"name\": ";
  AppendJsonText(text_, member.name);
  text_ += ", \"dataType\": ";
  AppendCode(text_, member.data_type, DataTypeName(member.data_type));
  text_ += ", \"offset\": ";
  AppendInteger(text_, member.offset);
  text_ += ", \"size\": ";
  AppendInteger(text_, member.size);
  text_ += ", \"typeName\": ";
  AppendJsonTextOrNull(text_, member.type_name);
  text_ += ", \"connection\": ";
  AppendJsonTextOrNull(text_, member.connection);
  text_ += ", \"dimensions\": [";
  bool first = true;
  for (const Dimension& dimension : member.dimensions) {
    text_ += first ? "[" : ", [";
    AppendInteger(text_, dimension.low);
    text_ += ", ";
    AppendInteger(text_, dimension.high);
    text_ += ']';
    first = false;
  }
  text_ += ']';
  // Only a structured member has members, and it always shows them.
  if (!member.members.empty() || member.data_type == TYPE_STRUCT) {
    text_ += ", \"members\": [";
    first = true;
    for (const MemberDescription& child : member.members) {
      // The comma goes before the child's newline and indentation.
      if (!first) text_ += ',';
      AppendMember(child, depth + 1);
      first = false;
    }
    text_ += ']';
  }
  text_ += '}';
}

void JsonDescriptionWriter::OnBlock(const BlockDescription& block, const InputPlace& /*place*/) {
  // Separator 0 switches off the path-separator check, because this format does not join member
  // names into paths.
  CheckWritable(block, resource_name_, 0);
  EnterGroup(Group::kBlocks, "block", block.block_type);
  text_ += group_empty_ ? "\n        {\"blockType\": " : ",\n        {\"blockType\": ";
  group_empty_ = false;
  AppendJsonText(text_, block.block_type);
  text_ += ", \"tagName\": ";
  AppendJsonText(text_, block.tag_name);
  text_ += ", \"size\": ";
  AppendInteger(text_, block.size);
  text_ += ", \"members\": [";
  bool first = true;
  for (const MemberDescription& member : block.members) {
    if (!first) text_ += ',';
    AppendMember(member, 1);
    first = false;
    // A block of many members goes out in parts, so that the text held stays small.
    if (text_.size() >= kFlushAt) FlushText();
  }
  text_ += "]}";
  FlushText();
}

void JsonDescriptionWriter::OnEnd() {
  Begin();
  EndResource();
  // Without any resource, the array that Begin opened closes at once, giving "resources": [].
  out_ << (any_resource_ ? "\n  ]\n}\n" : "]\n}\n");
  // Flushing here means the whole file has reached the stream when OnEnd returns.
  out_.flush();
}

}  // namespace mapping
