// A description sink that keeps what it is handed as one line of text per
// call, for tests to compare with what they expect.
#pragma once

#include <string>
#include <vector>

#include "tools/mapping/description.h"

namespace mapping_test {

// "resource NAME vext=... dcom=... instance=... moniker=... version=...
// [default] connections=A*,B" (null texts as null, others in quotes, the
// default connection marked *), "symbol NAME type=.. block=.. address=..
// source=.. connection=.. visible=.. access=.. eu=HI/LO", "block TYPE
// tag=.. size=.. {members}" with each member "NAME type/offset/size
// [type_name] [@connection] [lo..hi,...] {members}", and "end".
class LineSink : public mapping::DescriptionSink {
 public:
  void OnResource(const mapping::ResourceDescription& resource, const mapping::InputPlace& place) override;
  void OnSymbol(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place) override;
  void OnBlock(const mapping::BlockDescription& block, const mapping::InputPlace& place) override;
  void OnEnd() override;

  std::vector<std::string> lines;
  std::vector<std::string> places;  // "table" of each call's place
};

}  // namespace mapping_test
