// What the JSON reader refuses: each fault names the file and the place
// (the JSON pointer of the value, or the line and column of a syntax error),
// and the sink has seen only the items before it.
#include "tools/mapping/json_description_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/tools/mapping/recording_sink.h"
#include "tools/mapping/input_error.h"

namespace mapping {
namespace {

// One input the reader must refuse. It holds the exact InputError text and how many items the sink
// must hold when the error is thrown. That count shows the reader hands each item out as soon as
// it is complete, not after the whole file.
struct Case {
  const char* name;
  std::string input;
  std::string message;
  std::size_t items_before;
};

// Reads c.input under the file name plant.json, which every expected message begins with. Only an
// InputError is caught, so any other exception escapes and fails the test. Either way, the sink is
// checked for its item count and for never being told the input ended, so OnEnd must not come
// before the whole input is checked.
void ExpectRefused(const Case& c) {
  SCOPED_TRACE(c.name);
  std::istringstream in(c.input);
  RecordingSink sink;
  try {
    ReadJsonDescription(in, "plant.json", sink);
    ADD_FAILURE() << "no exception";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), c.message);
  }
  EXPECT_EQ(sink.items.size(), c.items_before);
  EXPECT_FALSE(sink.ended);
}

// A resource with one symbol, then `rest` in its symbols array.
std::string AfterOneSymbol(const std::string& rest) {
  // The raw string stops after symbol A and a comma, so rest must close the symbols array, the
  // resource, the resources array and the root with ]}]}. Before any fault in rest, the sink holds
  // the resource and symbol A, hence the 2 in most cases that use this.
  return R"({"resources": [{"name": "PLC1", "symbols": [{"name": "A", "dataType": "BOOL"}, )" + rest;
}

// A resource with one block holding `members`.
std::string BlockWith(const std::string& members) {
  // The tail }]}]} closes the block, the blocks array, the resource, the resources array and the
  // root. The cases expect only the resource in the sink when the members are faulty, so the block
  // must not go out before its members are read.
  return R"({"resources": [{"name": "PLC1", "blocks": [{"blockType": "DB1", "tagName": "Valves", "size": 8, )"
         R"("members": )" +
         members + "}]}]}";
}

// Each message leads to the offending value by its JSON pointer, or by line and column for syntax
// and encoding faults. Keys with / or ~ are escaped as ~1 and ~0, as JSON Pointer does, so
// colour/x~ becomes colour~1x~0.
TEST(JsonDescriptionReaderTest, RefusesFaultsNamingTheirPlace) {
  const Case cases[] = {
      {"syntax error", AfterOneSymbol("\n  {\"name\": tru}]}]}"),
       "plant.json: line 2, column 15: syntax error while parsing value - invalid literal; last read: '\"name\": tru}'",
       2},
      {"wrong type", AfterOneSymbol(R"({"name": "B", "dataType": "INT", "euHi": "100"}]}]})"),
       "plant.json: /resources/0/symbols/1/euHi: expected a number", 2},
      {"text where a whole number belongs", BlockWith(R"([{"name": "A", "dataType": 1, "offset": 0, "size": "1"}])"),
       "plant.json: /resources/0/blocks/0/members/0/size: expected a whole number from -2147483648 to 2147483647", 1},
      {"number past 32 bits", BlockWith(R"([{"name": "A", "dataType": 1, "offset": 2147483648, "size": 1}])"),
       "plant.json: /resources/0/blocks/0/members/0/offset: expected a whole number from -2147483648 to "
       "2147483647",
       1},
      {"number past a double", AfterOneSymbol(R"({"name": "B", "dataType": "REAL", "euHi": 1e400}]}]})"),
       "plant.json: /resources/0/symbols/1/euHi: expected a finite number", 2},
      {"whole number past a double", BlockWith(R"([{"name": "A", "dataType": 1, "offset": 0, "size": 1e999}])"),
       "plant.json: /resources/0/blocks/0/members/0/size: expected a whole number from -2147483648 to 2147483647", 1},
      {"unknown data type", AfterOneSymbol(R"({"name": "B", "dataType": "WORDY"}]}]})"),
       "plant.json: /resources/0/symbols/1/dataType: unknown data type 'WORDY'", 2},
      {"data type past a byte", AfterOneSymbol(R"({"name": "B", "dataType": 256}]}]})"),
       "plant.json: /resources/0/symbols/1/dataType: expected a data type name or a number from 0 to 255", 2},
      {"unknown access word", AfterOneSymbol(R"({"name": "B", "dataType": "bool", "access": "RW"}]}]})"),
       "plant.json: /resources/0/symbols/1/access: unknown access 'RW' (r, w, rw or 0 to 255)", 2},
      {"unknown key", AfterOneSymbol(R"({"name": "B", "dataType": 5, "colour/x~": 1}]}]})"),
       "plant.json: /resources/0/symbols/1/colour~1x~0: unknown key \"colour/x~\"", 2},
      {"duplicate key", AfterOneSymbol(R"({"name": "B", "dataType": 5, "name": "C"}]}]})"),
       "plant.json: /resources/0/symbols/1/name: duplicate key \"name\"", 2},
      {"property after symbols", R"({"resources": [{"name": "PLC1", "symbols": [], "vextPath": "/p"}]})",
       "plant.json: /resources/0/vextPath: \"vextPath\" must come before the resource's \"symbols\" and \"blocks\"", 1},
      {"symbols twice", R"({"resources": [{"name": "PLC1", "symbols": [], "blocks": [], "symbols": []}]})",
       "plant.json: /resources/0/symbols: duplicate key \"symbols\"", 1},
      {"members under an elementary member",
       BlockWith(R"([{"name": "Open", "dataType": "BOOL", "offset": 0, "size": 1, "members": []}])"),
       "plant.json: /resources/0/blocks/0/members/0/members: members are allowed only in a STRUCT member", 1},
      {"members given before an elementary data type",
       BlockWith(R"([{"name": "S", "dataType": "STRUCT", "offset": 0, "size": 1, "members": [)"
                 R"({"name": "Open", "members": [], "dataType": "BOOL", "offset": 0, "size": 1}]}])"),
       "plant.json: /resources/0/blocks/0/members/0/members/0/members: members are allowed only in a STRUCT member", 1},
      {"missing name", R"({"resources": [{"vextPath": "/p", "blocks": []}]})",
       "plant.json: /resources/0: missing \"name\"", 0},
      {"missing data type", AfterOneSymbol(R"({"name": "B"}]}]})"),
       "plant.json: /resources/0/symbols/1: missing \"dataType\"", 2},
      {"empty name", AfterOneSymbol(R"({"name": "", "dataType": 1}]}]})"),
       "plant.json: /resources/0/symbols/1/name: expected a non-empty text", 2},
      {"low above high",
       BlockWith(R"([{"name": "A", "dataType": 5, "offset": 0, "size": 1, "dimensions": [[0, 9], [4, 3]]}])"),
       "plant.json: /resources/0/blocks/0/members/0/dimensions/1: the low bound 4 is above the high bound 3", 1},
      {"bound past 16 bits",
       BlockWith(R"([{"name": "A", "dataType": 5, "offset": 0, "size": 1, "dimensions": [[0, 32768]]}])"),
       "plant.json: /resources/0/blocks/0/members/0/dimensions/0/1: expected a whole number from -32768 to 32767", 1},
      {"three bounds",
       BlockWith(R"([{"name": "A", "dataType": 5, "offset": 0, "size": 1, "dimensions": [[0, 1, 2]]}])"),
       "plant.json: /resources/0/blocks/0/members/0/dimensions/0/2: expected a [low, high] pair", 1},
      {"wrong format", R"({"format": "other", "resources": []})", "plant.json: /format: expected \"tfserver-mapping\"",
       0},
      {"wrong version", R"({"version": 2})", "plant.json: /version: expected the number 1", 0},
      {"not an object", R"([])", "plant.json: (root): expected an object", 0},
      {"resource that is no object", R"({"resources": [{"name": "PLC1"}, "PLC2"]})",
       "plant.json: /resources/1: expected an object", 1},
      {"not UTF-8", AfterOneSymbol("{\"name\": \"Ventil_\xD6l\", \"dataType\": 1}]}]}"),
       "plant.json: line 1, column 98: not UTF-8 (in /resources/0/symbols/1/name)", 2},
      {"not UTF-8 in a key", "{\"resources\": [{\"n\xE4me\": \"PLC1\"}]}",
       "plant.json: line 1, column 20: not UTF-8 (in a key of /resources/0)", 0},
      {"text after the document", R"({"resources": [{"name": "PLC1"}]} {})",
       "plant.json: line 1, column 35: syntax error while parsing value - unexpected '{'; expected end of input", 1},
      {"empty input", "",
       "plant.json: line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal",
       0},
      {"cut short", AfterOneSymbol(R"({"name": "B", "dataType": 1})"),
       "plant.json: line 1, column 108: syntax error while parsing array - unexpected end of input; expected ']'", 3},
  };
  for (const Case& c : cases) ExpectRefused(c);
}

// Builds 65 nested STRUCT members, the innermost with an empty members array, so the depth limit
// of 64 is passed by exactly one level. The expected pointer is that of the 65th member, reached
// by 65 /members/0 steps under the block.
TEST(JsonDescriptionReaderTest, RefusesMembersNestedPastSixtyFourLevels) {
  std::string members;
  std::string ends;
  for (int level = 1; level <= 65; ++level) {
    members += R"([{"name": "M", "dataType": "STRUCT", "offset": 0, "size": 1, "members": )";
    ends += "}]";
  }
  std::string pointer = "/resources/0/blocks/0";
  for (int level = 1; level <= 65; ++level) pointer += "/members/0";
  // After the innermost [], ends closes each level with }], one for its member object and one for
  // its members array.
  ExpectRefused({"65 levels", BlockWith(members + "[]" + ends),
                 "plant.json: " + pointer + ": members nest deeper than 64 levels", 1});
}

// Key order within a symbol is free, and blocks may come before symbols. Data type words match in
// any case, so dWoRd reads as code 6, and a numeric dataType is the code itself. Left-out
// properties must equal what Symbol and Resource build, and a connection without default reads as
// not default.
TEST(JsonDescriptionReaderTest, TakesDefaultsForMissingPropertiesAndAnyCaseOfDataTypes) {
  std::istringstream in(R"({"resources": [{"name": "PLC1", "blocks": [], "symbols": [
      {"name": "A", "dataType": "dWoRd"},
      {"dataType": 7, "name": "B", "source": 3, "visible": "no", "access": "r", "euHi": 1e300, "euLo": -5}]},
    {"name": "PLC2", "default": true, "connections": [{"name": "C"}]}]})");
  RecordingSink sink;
  ReadJsonDescription(in, "plant.json", sink);
  const SymbolDescription a = Symbol("A", 6);
  SymbolDescription b = Symbol("B", 7);
  // Here the words no and r are expected to read as visible 1 and access 2.
  b.source = 3;
  b.visible = 1;
  b.access = 2;
  b.eu_hi = 1e300;
  b.eu_lo = -5;
  ResourceDescription plc2 = Resource("PLC2");
  plc2.is_default = true;
  plc2.connections = {{"C", false}};
  const std::vector<DescriptionItem> expected = {Resource("PLC1"), a, b, plc2};
  EXPECT_EQ(sink.items, expected);
  // Each item comes with its own place: the file name and the JSON pointer of its object.
  EXPECT_EQ(sink.places, (std::vector<std::string>{"plant.json: /resources/0", "plant.json: /resources/0/symbols/0",
                                                   "plant.json: /resources/0/symbols/1", "plant.json: /resources/1"}));
  EXPECT_TRUE(sink.ended);
}

// An exception from the sink must leave the reader unchanged, not wrapped in InputError. It is
// thrown after symbol A, the second item, and the count staying at 2 shows symbol B was never
// handed out.
TEST(JsonDescriptionReaderTest, WhatTheSinkThrowsGoesOutUnchanged) {
  std::istringstream in(AfterOneSymbol(R"({"name": "B", "dataType": 1}]}]})"));
  RecordingSink sink;
  sink.after_item = [&] {
    if (sink.items.size() == 2) throw std::runtime_error("disk full");
  };
  try {
    ReadJsonDescription(in, "plant.json", sink);
    ADD_FAILURE() << "no exception";
  } catch (const InputError&) {
    ADD_FAILURE() << "the sink's exception was changed";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), std::string("disk full"));
  }
  EXPECT_EQ(sink.items.size(), 2U);
}

}  // namespace
}  // namespace mapping
