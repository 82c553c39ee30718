/*
 * Checks a resource, symbol or block against what the writers can write and read back: names
 * present and UTF-8, optional texts UTF-8, byte codes from 0 to 255, finite numbers, bounded
 * dimensions and limited member nesting. Each check takes an ItemName that builds the item's name
 * only when it throws, so an item that passes costs no string work. Members are checked
 * recursively with their depth, and each refusal names the block and the member at fault.
 */
#include "tools/mapping/writable_item.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "tfplatform/text/utf8.h"
#include "tfserver/constants.h"
#include "tools/mapping/description_limits.h"
#include "tools/mapping/item_name.h"

namespace mapping {
namespace {

// Names the item in a message. It is made only when a check fails: making it
// for every item would cost more than writing the items.
using ItemName = std::function<std::string()>;

// The item's name is built here, only after a check has already failed.
[[noreturn]] void Refuse(const ItemName& item, const std::string& reason) {
  throw std::invalid_argument(item() + ": " + reason);
}

void CheckText(const ItemName& item, std::string_view field, std::string_view text) {
  if (!tf::text::IsValidUtf8(text)) Refuse(item, std::string(field) + " is not UTF-8");
}

void CheckOptionalText(const ItemName& item, std::string_view field, const OptionalText& text) {
  if (text) CheckText(item, field, *text);
}

// A name must be non-empty as well as UTF-8, whereas optional texts may be empty.
void CheckName(const ItemName& item, std::string_view field, std::string_view text) {
  if (text.empty()) Refuse(item, std::string(field) + " is empty");
  CheckText(item, field, text);
}

void CheckByte(const ItemName& item, std::string_view field, int code) {
  if (!IsByteCode(code)) Refuse(item, std::string(field) + " " + std::to_string(code) + " is not from 0 to 255");
}

void CheckMembers(const ItemName& item, const MemberDescription& member, int depth, char separator) {
  // Captures item rather than the parent's name, so a nested member's message names the block and
  // that member alone.
  const ItemName name = [&] { return item() + " member " + QuotedName(member.name); };
  CheckName(name, "name", member.name);
  // Separator 0 turns this check off.
  if (separator != 0 && member.name.find(separator) != std::string::npos) {
    Refuse(name, std::string("name holds the path separator '") + separator + "'");
  }
  CheckByte(name, "dataType", member.data_type);
  CheckOptionalText(name, "typeName", member.type_name);
  CheckOptionalText(name, "connection", member.connection);
  // Counts above kMaxDimensions are refused before any bound is examined.
  if (member.dimensions.size() > static_cast<std::size_t>(kMaxDimensions)) Refuse(name, "more than 255 dimensions");
  for (const Dimension& dimension : member.dimensions) {
    // Each bound must pass IsBound, and low may equal high: 3..3 passes, while 5..2 is refused.
    if (!IsBound(dimension.low) || !IsBound(dimension.high) || dimension.low > dimension.high) {
      Refuse(name, "dimension " + std::to_string(dimension.low) + ".." + std::to_string(dimension.high) +
                       " is not a pair of 16-bit bounds, low at most high");
    }
  }
  if (!member.members.empty()) {
    // A member without members is never refused here, whatever its type.
    if (member.data_type != TYPE_STRUCT) Refuse(name, "members are allowed only in a STRUCT member");
    // Top-level members enter at depth 1, so the refusal comes when a member at kMaxMemberDepth
    // still has members.
    if (depth == kMaxMemberDepth) Refuse(name, "members nest deeper than 64 levels");
    for (const MemberDescription& child : member.members) CheckMembers(item, child, depth + 1, separator);
  }
}

}  // namespace

void CheckWritable(const ResourceDescription& resource) {
  const ItemName item = [&] { return "resource " + QuotedName(resource.name); };
  CheckName(item, "name", resource.name);
  CheckOptionalText(item, "vextPath", resource.vext_path);
  CheckOptionalText(item, "dcomAddress", resource.dcom_address);
  CheckOptionalText(item, "instanceName", resource.instance_name);
  CheckOptionalText(item, "moniker", resource.moniker);
  CheckOptionalText(item, "version", resource.version);
  for (const ConnectionDescription& connection : resource.connections) {
    // A connection is checked only for its name.
    CheckName([&] { return item() + " connection " + QuotedName(connection.name); }, "name", connection.name);
  }
}

void CheckWritable(const SymbolDescription& symbol, std::string_view resource) {
  const ItemName item = [&] { return "symbol " + QuotedName(symbol.name) + " of resource " + QuotedName(resource); };
  CheckName(item, "name", symbol.name);
  CheckByte(item, "dataType", symbol.data_type);
  CheckOptionalText(item, "address", symbol.address);
  CheckOptionalText(item, "blockType", symbol.block_type);
  CheckByte(item, "source", symbol.source);
  CheckOptionalText(item, "connection", symbol.connection);
  CheckByte(item, "visible", symbol.visible);
  CheckByte(item, "access", symbol.access);
  // NaN and both infinities are refused, because the number text is written only for finite
  // values.
  if (!std::isfinite(symbol.eu_hi)) Refuse(item, "euHi is not a finite number");
  if (!std::isfinite(symbol.eu_lo)) Refuse(item, "euLo is not a finite number");
}

void CheckWritable(const BlockDescription& block, std::string_view resource, char separator) {
  const ItemName item = [&] {
    return "block " + QuotedName(block.block_type) + " of resource " + QuotedName(resource);
  };
  CheckName(item, "blockType", block.block_type);
  CheckName(item, "tagName", block.tag_name);
  // Block members start at depth 1, the same depth the JSON writer indents them from.
  for (const MemberDescription& member : block.members) CheckMembers(item, member, 1, separator);
}

}  // namespace mapping
