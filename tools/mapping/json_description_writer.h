// Writes a description as the JSON mapping file, item by item as the calls
// come. The output of a whole description (through OnEnd) read by
// ReadJsonDescription gives the same items in the same order; the same items
// give the same bytes.
//
// The JSON file holds a resource's symbols in one array and its blocks in
// another, so a resource's symbols must come together, and its blocks too
// (either group first). Each call throws std::invalid_argument, before it
// writes anything, for an item the reader would not take back (a text that is
// no UTF-8, a number that is not finite, a symbol after the resource's
// blocks and symbols had both begun, ...).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "tools/mapping/description.h"

namespace mapping {

class JsonDescriptionWriter : public DescriptionSink {
 public:
  explicit JsonDescriptionWriter(std::ostream& out);

  void OnResource(const ResourceDescription& resource, const InputPlace& place) override;
  void OnSymbol(const SymbolDescription& symbol, const InputPlace& place) override;
  void OnBlock(const BlockDescription& block, const InputPlace& place) override;
  void OnEnd() override;

 private:
  enum class Group { kNone, kSymbols, kBlocks };

  void Begin();
  // Opens the array of `group` in the current resource, closing the other.
  // `kind` and `name` name the item in a message.
  void EnterGroup(Group group, std::string_view kind, std::string_view name);
  void EndResource();
  // Appends the member with its members to text_.
  void AppendMember(const MemberDescription& member, int depth);
  // Hands text_ to the stream in one call and empties it.
  void FlushText();

  std::ostream& out_;
  bool begun_ = false;
  bool any_resource_ = false;
  bool in_resource_ = false;
  std::string resource_name_;
  Group group_ = Group::kNone;
  bool symbols_written_ = false;
  bool blocks_written_ = false;
  bool group_empty_ = true;
  // A symbol's or a block's text, written whole.
  std::string text_;
};

}  // namespace mapping
