// What a mapping run writes into a tag file and what an export reads back:
// resources with their connections, symbols, and blocks with their member
// trees. The readers of the input formats hand these out one at a time, in
// input order, so that nothing grows with the input: a resource (its own
// properties and connections) before its symbols and blocks, each block
// whole with its members.
//
// Texts are UTF-8. A text that may be null in the tag file is an optional:
// null and the empty text are different values.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mapping {

using OptionalText = std::optional<std::string>;

struct ConnectionDescription {
  std::string name;
  bool is_default = false;

  bool operator==(const ConnectionDescription&) const = default;
};

struct ResourceDescription {
  std::string name;  // the Resource ID
  OptionalText vext_path;
  OptionalText dcom_address;
  OptionalText instance_name;
  OptionalText moniker;
  OptionalText version;
  bool is_default = false;
  std::vector<ConnectionDescription> connections;

  bool operator==(const ResourceDescription&) const = default;
};

// One row of a resource's Tag List. The byte columns hold their codes
// (SourceConstants, VisibleConstants, AccessConstants, data type codes).
struct SymbolDescription {
  std::string name;
  int data_type = 0;
  OptionalText address;
  OptionalText block_type;
  int source = 1;  // SOURCE_MAPPED
  OptionalText connection;
  int visible = 2;  // ITEM_VISIBLE
  int access = 3;   // ACCESS_BOTH
  double eu_hi = 0.0;
  double eu_lo = 0.0;

  bool operator==(const SymbolDescription&) const = default;
};

// One dimension of an array member: its Bounds row (16-bit bounds).
struct Dimension {
  int low = 0;
  int high = 0;

  bool operator==(const Dimension&) const = default;
};

// A member of a block's tree below the block's own (level 1) row. A member of
// Data Type 32 (STRUCT) is a structured member: `type_name` names its type and
// `members` holds its own members; every other member is elementary and has
// no members. Offsets are in bits inside the enclosing member.
struct MemberDescription {
  std::string name;
  int data_type = 0;
  int offset = 0;
  int size = 0;
  OptionalText type_name;  // Block Type column
  OptionalText connection;
  std::vector<Dimension> dimensions;
  std::vector<MemberDescription> members;

  bool operator==(const MemberDescription&) const = default;
};

// A row of the resource's Block table with the tree it describes.
struct BlockDescription {
  std::string block_type;  // the Block table's key ("DB10")
  std::string tag_name;    // the block symbol's name (a Tag List row)
  int size = 0;
  std::vector<MemberDescription> members;

  bool operator==(const BlockDescription&) const = default;
};

// Where an item stands in its input, for messages: "line 12" in a CSV file,
// a JSON pointer ("/resources/0/symbols/3") in a JSON document.
struct InputPlace {
  std::string file;
  std::string where;
};

// Receives a description in input order. Each call may throw (an InputError
// for what the input asks that cannot be done, anything else for a failure
// of the receiver); the reader lets it through and stops.
class DescriptionSink {
 public:
  virtual ~DescriptionSink() = default;
  // A resource and its connections; the symbols and blocks that follow,
  // until the next resource or the end, are its own.
  virtual void OnResource(const ResourceDescription& resource, const InputPlace& place) = 0;
  virtual void OnSymbol(const SymbolDescription& symbol, const InputPlace& place) = 0;
  virtual void OnBlock(const BlockDescription& block, const InputPlace& place) = 0;
  // The input ended and was whole.
  virtual void OnEnd() = 0;
};

}  // namespace mapping
