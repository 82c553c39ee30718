// Both mapping files give back what was written: the same items in the same
// order, and the same bytes when written again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/tools/mapping/recording_sink.h"
#include "tests/tools/mapping/sample_description.h"
#include "tools/mapping/csv_description_reader.h"
#include "tools/mapping/csv_description_writer.h"
#include "tools/mapping/json_description_reader.h"
#include "tools/mapping/json_description_writer.h"

namespace mapping {
namespace {

// Pairs a writer factory with its reader, so every test can run both file formats through the same
// code.
struct Format {
  const char* name;
  std::function<std::unique_ptr<DescriptionSink>(std::ostream&)> writer;
  std::function<void(std::istream&, const std::string&, DescriptionSink&)> reader;
};

const Format kFormats[] = {
    {"json", [](std::ostream& out) { return std::make_unique<JsonDescriptionWriter>(out); }, &ReadJsonDescription},
    {"csv", [](std::ostream& out) { return std::make_unique<CsvDescriptionWriter>(out); }, &ReadCsvDescription},
};

// Replays the items into a fresh writer bound to out. The writer is a temporary, destroyed at the
// end of that statement, before the text is taken.
std::string Write(const Format& format, const std::vector<DescriptionItem>& items) {
  std::ostringstream out;
  Replay(items, *format.writer(out));
  return out.str();
}

// Reads under the file name plant and returns the recording sink by value, with every item and
// whether the end was signalled.
RecordingSink Read(const Format& format, const std::string& text) {
  std::istringstream in(text);
  RecordingSink sink;
  format.reader(in, "plant", sink);
  return sink;
}

// Three checks per format: the items come back equal in count and order, the end is signalled, and
// writing them again gives the same bytes. The last loop checks the sign bit of euHi on the sample
// symbol with that name.
TEST(MappingRoundTripTest, WrittenItemsReadBackEqualAndWriteAgainToTheSameBytes) {
  const std::vector<DescriptionItem> sample = SampleDescription();
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const std::string written = Write(format, sample);
    const RecordingSink read = Read(format, written);
    EXPECT_TRUE(read.ended);
    // ASSERT stops this format here if the counts differ, so the index loop below never reads past
    // read.items. The written text is printed to help.
    ASSERT_EQ(read.items.size(), sample.size()) << written;
    for (std::size_t i = 0; i < sample.size(); ++i) EXPECT_EQ(read.items[i], sample[i]) << "item " << i;
    EXPECT_EQ(Write(format, read.items), written);
    // A negative zero keeps its sign, which == does not show.
    for (const DescriptionItem& item : read.items) {
      if (const auto* symbol = std::get_if<SymbolDescription>(&item); symbol != nullptr && symbol->name == "温度") {
        EXPECT_TRUE(std::signbit(symbol->eu_hi));
      }
    }
  }
}

// Writers must not hold items back until the end. The symbol's name, and then the block's, must be
// in the stream right after each call, with no OnEnd.
TEST(MappingRoundTripTest, WritersWriteEachItemWhenTheyGetIt) {
  const std::vector<DescriptionItem> sample = SampleDescription();
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    std::ostringstream out;
    const std::unique_ptr<DescriptionSink> writer = format.writer(out);
    writer->OnResource(std::get<ResourceDescription>(sample[0]), {});
    writer->OnSymbol(Symbol("Early_symbol", 1), {});
    EXPECT_NE(out.str().find("Early_symbol"), std::string::npos) << out.str();
    writer->OnBlock(Block("DB9", "Early_block"), {});
    EXPECT_NE(out.str().find("Early_block"), std::string::npos) << out.str();
  }
}

// Writing no items at all, not even a resource, must still give a file that the reader accepts and
// ends.
TEST(MappingRoundTripTest, AnEmptyDescriptionReadsBackEmpty) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const RecordingSink read = Read(format, Write(format, {}));
    EXPECT_TRUE(read.ended);
    EXPECT_TRUE(read.items.empty());
  }
}

// The JSON writer puts a word for a code that has one, WORD for 4, and keeps a code with no word,
// such as 200, as a number. Defaults are written out in full, such as source mapped, visible yes,
// access rw and euLo 0, with null for absent texts. The backslash in the connection name is
// escaped as JSON requires.
TEST(MappingRoundTripTest, TheJsonFileShowsWordsWhereCodesHaveThem) {
  SymbolDescription symbol;
  symbol.name = "Motor";
  symbol.data_type = 4;
  symbol.address = "MW2";
  symbol.eu_hi = 100;
  MemberDescription member;
  member.name = "Count";
  member.data_type = 200;
  member.size = 160;
  member.dimensions = {{0, 9}};
  BlockDescription block;
  block.block_type = "DB1";
  block.tag_name = "Valves";
  block.size = 96;
  block.members = {member};
  ResourceDescription plc1 = Resource("PLC1");
  plc1.connections = {{"S1\\CP1", true}};
  const std::string json = Write(kFormats[0], {plc1, symbol, block});
  EXPECT_EQ(json, R"({
  "format": "tfserver-mapping",
  "version": 1,
  "resources": [
    {
      "name": "PLC1",
      "vextPath": null,
      "dcomAddress": null,
      "instanceName": null,
      "moniker": null,
      "version": null,
      "default": false,
      "connections": [
        {"name": "S1\\CP1", "default": true}
      ],
      "symbols": [
        {"name": "Motor", "dataType": "WORD", "address": "MW2", "blockType": null, "source": "mapped", "connection": null, "visible": "yes", "access": "rw", "euHi": 100, "euLo": 0}
      ],
      "blocks": [
        {"blockType": "DB1", "tagName": "Valves", "size": 96, "members": [
          {"name": "Count", "dataType": 200, "offset": 0, "size": 160, "typeName": null, "connection": null, "dimensions": [[0, 9]]}]}
      ]
    }
  ]
}
)");
  // The CSV file has one row per item under a fixed header. A member row names its path as the
  // block's tag and the member name joined by a backslash, Valves\Count, and writes its dimensions
  // as 0..9. This resource carries no connections, and the header has no column for them.
  const std::string csv = Write(kFormats[1], {Resource("PLC1"), symbol, block});
  EXPECT_EQ(csv,
            "kind,resource,path,dataType,address,blockType,source,connection,visible,access,euHi,euLo,offset,size,"
            "dimensions,vextPath,dcomAddress,instanceName,moniker,version,default\n"
            "resource,PLC1,,,,,,,,,,,,,,,,,,,no\n"
            "symbol,PLC1,Motor,WORD,MW2,,mapped,,yes,rw,100,0,,,,,,,,,\n"
            "block,PLC1,Valves,,,DB1,,,,,,,,96,,,,,,,\n"
            "member,PLC1,Valves\\Count,200,,,,,,,,,0,160,0..9,,,,,,\n");
}

// What a writer refuses: the item that its reader would not give back.
TEST(MappingRoundTripTest, WritersRefuseWhatTheirReadersWouldNotGiveBack) {
  // Each case builds an item the readers could not give back: an infinite or NaN limit, or a name
  // with a byte that is not UTF-8. Others are a code above 255, members under an elementary
  // member, a backslash in a member name, reversed bounds, or a symbol with no resource before it.
  const ResourceDescription plc = Resource("PLC1");
  SymbolDescription infinite = Symbol("Hot", 8);
  infinite.eu_hi = std::numeric_limits<double>::infinity();
  SymbolDescription not_a_number = Symbol("Nan", 8);
  not_a_number.eu_lo = std::numeric_limits<double>::quiet_NaN();
  SymbolDescription latin1 = Symbol("Ventil_\xD6l", 1);
  SymbolDescription big_code = Symbol("Big", 256);
  BlockDescription elementary_parent = Block("DB1", "Valves");
  elementary_parent.members = {Member("Open", 1)};
  elementary_parent.members[0].members = {Member("Bit", 1)};
  BlockDescription backslash = Block("DB1", "Valves");
  backslash.members = {Member("A\\B", 1)};
  BlockDescription reversed = Block("DB1", "Valves");
  reversed.members = {Member("A", 1)};
  reversed.members[0].dimensions = {{3, 2}};
  struct Case {
    const char* name;
    std::vector<DescriptionItem> items;
    const char* json;  // the message, or null where the JSON writer takes the items
    const char* csv;
  };
  const Case cases[] = {
      {"infinite limit",
       {plc, infinite},
       "symbol 'Hot' of resource 'PLC1': euHi is not a finite number",
       "symbol 'Hot' of resource 'PLC1': euHi is not a finite number"},
      {"NaN limit",
       {plc, not_a_number},
       "symbol 'Nan' of resource 'PLC1': euLo is not a finite number",
       "symbol 'Nan' of resource 'PLC1': euLo is not a finite number"},
      {"not UTF-8",
       {plc, latin1},
       "symbol 'Ventil_\\xD6l' of resource 'PLC1': name is not UTF-8",
       "symbol 'Ventil_\\xD6l' of resource 'PLC1': name is not UTF-8"},
      {"code past a byte",
       {plc, big_code},
       "symbol 'Big' of resource 'PLC1': dataType 256 is not from 0 to 255",
       "symbol 'Big' of resource 'PLC1': dataType 256 is not from 0 to 255"},
      {"members below an elementary member",
       {plc, elementary_parent},
       "block 'DB1' of resource 'PLC1' member 'Open': members are allowed only in a STRUCT member",
       "block 'DB1' of resource 'PLC1' member 'Open': members are allowed only in a STRUCT member"},
      {"path separator in a member name",
       {plc, backslash},
       nullptr,
       "block 'DB1' of resource 'PLC1' member 'A\\B': name holds the path separator '\\'"},
      {"low above high",
       {plc, reversed},
       "block 'DB1' of resource 'PLC1' member 'A': dimension 3..2 is not a pair of 16-bit bounds, low at most high",
       "block 'DB1' of resource 'PLC1' member 'A': dimension 3..2 is not a pair of 16-bit bounds, low at most high"},
      {"symbol before any resource",
       {Symbol("Early", 1)},
       "symbol 'Early' comes before any resource",
       "symbol 'Early' comes before any resource"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Format& format : kFormats) {
      SCOPED_TRACE(format.name);
      const char* expected = format.name == std::string("json") ? c.json : c.csv;
      // The JSON writer takes a backslash in a member name, since its file nests members instead
      // of joining them into a path, so that case expects no throw.
      if (expected == nullptr) {
        EXPECT_NO_THROW(Write(format, c.items));
        continue;
      }
      // Every refusal is a std::invalid_argument whose message names the item, its resource and,
      // for members, the member.
      try {
        Write(format, c.items);
        ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), std::string(expected));
      }
    }
  }
}

// The JSON file nests a resource's symbols and blocks as two arrays. Once a block is written, a
// later symbol of the same resource is refused, and none of that symbol reaches the stream.
TEST(MappingRoundTripTest, TheJsonWriterRefusesASymbolAfterTheResourcesBlocksFollowedItsSymbols) {
  const BlockDescription block = Block("DB1", "Valves");
  const SymbolDescription s1 = Symbol("S1", 1);
  const SymbolDescription s2 = Symbol("S2", 1);
  std::ostringstream out;
  JsonDescriptionWriter writer(out);
  writer.OnResource(Resource("PLC1"), {});
  writer.OnSymbol(s1, {});
  writer.OnBlock(block, {});
  const std::string before = out.str();
  try {
    writer.OnSymbol(s2, {});
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(error.what(), std::string("symbol 'S2' comes after the resource's blocks, but its symbols and its "
                                        "blocks must each come together"));
  }
  EXPECT_EQ(out.str(), before);
  // The CSV file takes them in any order.
  RecordingSink read = Read(kFormats[1], Write(kFormats[1], {Resource("PLC1"), s1, block, s2}));
  EXPECT_EQ(read.items.size(), 4U);
}

}  // namespace
}  // namespace mapping
