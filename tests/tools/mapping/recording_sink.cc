/*
 * Test helpers around DescriptionSink. RecordingSink keeps each item it is handed, in arrival
 * order, together with a "file: where" text for its place, and can run a hook after each one.
 * Replay hands a kept list back to any sink in the same order and then ends it. PrintTo lets gtest
 * show an item through JsonDescriptionWriter, and Resource, Symbol, Block and Member build items
 * with only their names and data type set.
 */
#include "tests/tools/mapping/recording_sink.h"

#include <sstream>
#include <utility>

#include "tools/mapping/json_description_writer.h"

namespace mapping {

void PrintTo(const DescriptionItem& item, std::ostream* out) {
  JsonDescriptionWriter writer(*out);
  // A writer that throws leaves its message in parentheses in the failure text, instead of ending
  // the test with an exception.
  try {
    if (const auto* symbol = std::get_if<SymbolDescription>(&item)) {
      // A symbol or block is written after a placeholder resource named "-", so the writer always
      // sees a resource first.
      writer.OnResource(Resource("-"), {});
      writer.OnSymbol(*symbol, {});
    } else if (const auto* block = std::get_if<BlockDescription>(&item)) {
      writer.OnResource(Resource("-"), {});
      writer.OnBlock(*block, {});
    } else {
      writer.OnResource(std::get<ResourceDescription>(item), {});
    }
  } catch (const std::exception& error) {
    *out << "(" << error.what() << ")";
  }
}

void RecordingSink::Keep(DescriptionItem item, const InputPlace& place) {
  items.push_back(std::move(item));
  // A place with file "a.ssd" and where "row 2" is kept as "a.ssd: row 2", at the same index as
  // its item.
  places.push_back(place.file + ": " + place.where);
  // The hook runs after both vectors have grown, so an item whose hook throws is still recorded.
  if (after_item) after_item();
}

void RecordingSink::OnResource(const ResourceDescription& resource, const InputPlace& place) { Keep(resource, place); }
void RecordingSink::OnSymbol(const SymbolDescription& symbol, const InputPlace& place) { Keep(symbol, place); }
void RecordingSink::OnBlock(const BlockDescription& block, const InputPlace& place) { Keep(block, place); }

ResourceDescription Resource(std::string name) {
  ResourceDescription resource;
  resource.name = std::move(name);
  return resource;
}

SymbolDescription Symbol(std::string name, int data_type) {
  SymbolDescription symbol;
  symbol.name = std::move(name);
  symbol.data_type = data_type;
  return symbol;
}

BlockDescription Block(std::string block_type, std::string tag_name) {
  BlockDescription block;
  block.block_type = std::move(block_type);
  block.tag_name = std::move(tag_name);
  return block;
}

MemberDescription Member(std::string name, int data_type) {
  MemberDescription member;
  member.name = std::move(name);
  member.data_type = data_type;
  return member;
}

void Replay(const std::vector<DescriptionItem>& items, DescriptionSink& sink) {
  for (const DescriptionItem& item : items) {
    if (const auto* resource = std::get_if<ResourceDescription>(&item)) {
      // Replayed items carry a default InputPlace, because the list keeps no places.
      sink.OnResource(*resource, {});
    } else if (const auto* symbol = std::get_if<SymbolDescription>(&item)) {
      sink.OnSymbol(*symbol, {});
    } else {
      sink.OnBlock(std::get<BlockDescription>(item), {});
    }
  }
  sink.OnEnd();
}

}  // namespace mapping
