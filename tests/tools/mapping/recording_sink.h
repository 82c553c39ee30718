// A sink that keeps what a reader hands it, and the items of a description as
// one list to replay into a sink.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "tools/mapping/description.h"

namespace mapping {

using DescriptionItem = std::variant<ResourceDescription, SymbolDescription, BlockDescription>;

// Shows an item in a failed expectation as the JSON writer writes it.
void PrintTo(const DescriptionItem& item, std::ostream* out);

class RecordingSink : public DescriptionSink {
 public:
  void OnResource(const ResourceDescription& resource, const InputPlace& place) override;
  void OnSymbol(const SymbolDescription& symbol, const InputPlace& place) override;
  void OnBlock(const BlockDescription& block, const InputPlace& place) override;
  void OnEnd() override { ended = true; }

  std::vector<DescriptionItem> items;
  std::vector<std::string> places;  // "file: where" of each item
  bool ended = false;
  // Called after each item is kept; a test may throw from it.
  std::function<void()> after_item;

 private:
  void Keep(DescriptionItem item, const InputPlace& place);
};

// Items with their names and data type, every other field as it starts.
ResourceDescription Resource(std::string name);
SymbolDescription Symbol(std::string name, int data_type);
BlockDescription Block(std::string block_type, std::string tag_name);
MemberDescription Member(std::string name, int data_type);

// Hands `items` to `sink` in order, then ends it.
void Replay(const std::vector<DescriptionItem>& items, DescriptionSink& sink);

}  // namespace mapping
