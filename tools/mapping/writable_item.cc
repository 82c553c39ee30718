#include "tools/mapping/writable_item.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "tfplatform/text/utf8.h"
#include "tfserver/constants.h"
#include "tools/mapping/description_limits.h"
#include "tools/mapping/item_name.h"

namespace mapping {
namespace {

[[noreturn]] void Refuse(const std::string& item, const std::string& reason) {
  throw std::invalid_argument(item + ": " + reason);
}

void CheckText(const std::string& item, std::string_view field, std::string_view text) {
  if (!tf::text::IsValidUtf8(text)) Refuse(item, std::string(field) + " is not UTF-8");
}

void CheckOptionalText(const std::string& item, std::string_view field, const OptionalText& text) {
  if (text) CheckText(item, field, *text);
}

void CheckName(const std::string& item, std::string_view field, std::string_view text) {
  if (text.empty()) Refuse(item, std::string(field) + " is empty");
  CheckText(item, field, text);
}

void CheckByte(const std::string& item, std::string_view field, int code) {
  if (!IsByteCode(code)) Refuse(item, std::string(field) + " " + std::to_string(code) + " is not from 0 to 255");
}

void CheckMembers(const std::string& item, const MemberDescription& member, int depth, char separator) {
  const std::string name = item + " member " + QuotedName(member.name);
  CheckName(name, "name", member.name);
  if (separator != 0 && member.name.find(separator) != std::string::npos) {
    Refuse(name, std::string("name holds the path separator '") + separator + "'");
  }
  CheckByte(name, "dataType", member.data_type);
  CheckOptionalText(name, "typeName", member.type_name);
  CheckOptionalText(name, "connection", member.connection);
  if (member.dimensions.size() > static_cast<std::size_t>(kMaxDimensions)) Refuse(name, "more than 255 dimensions");
  for (const Dimension& dimension : member.dimensions) {
    if (!IsBound(dimension.low) || !IsBound(dimension.high) || dimension.low > dimension.high) {
      Refuse(name, "dimension " + std::to_string(dimension.low) + ".." + std::to_string(dimension.high) +
                       " is not a pair of 16-bit bounds, low at most high");
    }
  }
  if (!member.members.empty()) {
    if (member.data_type != TYPE_STRUCT) Refuse(name, "members are allowed only in a STRUCT member");
    if (depth == kMaxMemberDepth) Refuse(name, "members nest deeper than 64 levels");
    for (const MemberDescription& child : member.members) CheckMembers(item, child, depth + 1, separator);
  }
}

}  // namespace

void CheckWritable(const ResourceDescription& resource) {
  const std::string item = "resource " + QuotedName(resource.name);
  CheckName(item, "name", resource.name);
  CheckOptionalText(item, "vextPath", resource.vext_path);
  CheckOptionalText(item, "dcomAddress", resource.dcom_address);
  CheckOptionalText(item, "instanceName", resource.instance_name);
  CheckOptionalText(item, "moniker", resource.moniker);
  CheckOptionalText(item, "version", resource.version);
  for (const ConnectionDescription& connection : resource.connections) {
    CheckName(item + " connection " + QuotedName(connection.name), "name", connection.name);
  }
}

void CheckWritable(const SymbolDescription& symbol, std::string_view resource) {
  const std::string item = "symbol " + QuotedName(symbol.name) + " of resource " + QuotedName(resource);
  CheckName(item, "name", symbol.name);
  CheckByte(item, "dataType", symbol.data_type);
  CheckOptionalText(item, "address", symbol.address);
  CheckOptionalText(item, "blockType", symbol.block_type);
  CheckByte(item, "source", symbol.source);
  CheckOptionalText(item, "connection", symbol.connection);
  CheckByte(item, "visible", symbol.visible);
  CheckByte(item, "access", symbol.access);
  if (!std::isfinite(symbol.eu_hi)) Refuse(item, "euHi is not a finite number");
  if (!std::isfinite(symbol.eu_lo)) Refuse(item, "euLo is not a finite number");
}

void CheckWritable(const BlockDescription& block, std::string_view resource, char separator) {
  const std::string item = "block " + QuotedName(block.block_type) + " of resource " + QuotedName(resource);
  CheckName(item, "blockType", block.block_type);
  CheckName(item, "tagName", block.tag_name);
  for (const MemberDescription& member : block.members) CheckMembers(item, member, 1, separator);
}

}  // namespace mapping
