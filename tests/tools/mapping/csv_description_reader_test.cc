// What the CSV reader refuses: each fault names the file, the line where its
// row starts and the column at fault, and the sink has seen only the items
// before it.
#include "tools/mapping/csv_description_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/tools/mapping/recording_sink.h"
#include "tools/mapping/input_error.h"

namespace mapping {
namespace {

// Twenty-one columns; the reader's messages name a column by its name here, and row lengths are
// counted against this number.
const std::string kHeader =
    "kind,resource,path,dataType,address,blockType,source,connection,visible,access,euHi,euLo,offset,size,"
    "dimensions,vextPath,dcomAddress,instanceName,moniker,version,default\n";
// Line 2: a resource; line 3: a symbol; line 4: a block; line 5: a structured
// member; line 6: an elementary one in it. The block goes out when a valid row
// of another kind follows.
const std::string kStart = kHeader +
                           "resource,PLC1,,,,,,,,,,,,,,/p,,,,,yes\n"
                           "symbol,PLC1,A,BOOL,M1.0,,,,,,,,,,,,,,,,\n"
                           "block,PLC1,Valves,,,DB1,,,,,,,,96,,,,,,,\n"
                           "member,PLC1,Valves\\V1,STRUCT,,T_Valve,,,,,,,0,32,,,,,,,\n"
                           "member,PLC1,Valves\\V1\\Open,BOOL,,,,,,,,,0,1,,,,,,,\n";

// items_before is how many items the sink received before the refusal; with kStart it is 2, the
// resource and symbol A, because the block is still waiting for a valid row of another kind.
struct Case {
  const char* name;
  std::string input;
  std::string message;
  std::size_t items_before;
};

// An exception other than InputError is not caught and fails the test; after a refusal the sink
// must not have been told the input ended.
void ExpectRefused(const Case& c) {
  SCOPED_TRACE(c.name);
  std::istringstream in(c.input);
  RecordingSink sink;
  try {
    ReadCsvDescription(in, "plant.csv", sink);
    ADD_FAILURE() << "no exception";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), c.message);
  }
  EXPECT_EQ(sink.items.size(), c.items_before);
  EXPECT_FALSE(sink.ended);
}

TEST(CsvDescriptionReaderTest, RefusesFaultsNamingTheirLineAndColumn) {
  const Case cases[] = {
      {"member path whose block does not exist", kStart + "member,PLC1,Pumps\\P1,BOOL,,,,,,,,,0,1,,,,,,,\n",
       "plant.csv: line 7, column path: the block of member path 'Pumps\\P1' does not exist (the current block is "
       "'Valves')",
       2},
      {"member after its block ended",
       kStart + "symbol,PLC1,B,INT,MW2,,,,,,,,,,,,,,,,\nmember,PLC1,Valves\\V2,BOOL,,,,,,,,,0,1,,,,,,,\n",
       "plant.csv: line 8, column path: the block of member path 'Valves\\V2' does not exist (no block row before "
       "it)",
       4},
      {"members under an elementary member", kStart + "member,PLC1,Valves\\V1\\Open\\Bit,BOOL,,,,,,,,,0,1,,,,,,,\n",
       "plant.csv: line 7, column path: members are allowed only in a STRUCT member", 2},
      {"parent not given before", kStart + "member,PLC1,Valves\\V2\\Open,BOOL,,,,,,,,,0,1,,,,,,,\n",
       "plant.csv: line 7, column path: the member's parent is not the block or a STRUCT member given before it in "
       "the block",
       2},
      {"truncated row", kStart + "symbol,PLC1,B,INT,MW2,,,,,,,\n", "plant.csv: line 7: truncated row: 12 of 21 columns",
       2},
      {"too many columns", kStart + "symbol,PLC1,B,INT,MW2,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 7: too many columns: more than 21", 2},
      {"unclosed quote", kStart + "symbol,PLC1,\"B,INT\nMW2,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 7, column path: truncated row: a quoted field is open at the end of the file", 2},
      {"line counted from a row's start",
       kStart + "symbol,PLC1,\"B\nC\r\nD\",INT,,,,,,,,,,,,,,,,,\nsymbol,PLC1,E,INT,,,,,,,,,\n",
       "plant.csv: line 10: truncated row: 13 of 21 columns", 4},
      {"not UTF-8", kStart + "symbol,PLC1,Ventil_\xD6l,BOOL,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 7, column path: not UTF-8", 2},
      {"not UTF-8 in the header", "kind\xFF\n", "plant.csv: line 1: not UTF-8", 0},
      {"unknown data type", kStart + "symbol,PLC1,B,WORDY,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 7, column dataType: unknown data type 'WORDY'", 2},
      {"code past a byte", kStart + "symbol,PLC1,B,BOOL,,,,,256,,,,,,,,,,,,\n",
       "plant.csv: line 7, column visible: expected a number from 0 to 255, not 256", 2},
      {"unknown source", kStart + "symbol,PLC1,B,BOOL,,,typed,,,,,,,,,,,,,,\n",
       "plant.csv: line 7, column source: unknown source 'typed' (mapped, edited, inserted or 0 to 255)", 2},
      {"text for a number", kStart + "symbol,PLC1,B,REAL,,,,,,,abc,,,,,,,,,,\n",
       "plant.csv: line 7, column euHi: expected a finite number, not 'abc'", 2},
      {"infinite limit", kStart + "symbol,PLC1,B,REAL,,,,,,,,inf,,,,,,,,,\n",
       "plant.csv: line 7, column euLo: expected a finite number, not 'inf'", 2},
      {"text for a whole number", kStart + "member,PLC1,Valves\\V1\\Shut,BOOL,,,,,,,,,0,one,,,,,,,\n",
       "plant.csv: line 7, column size: expected a whole number from -2147483648 to 2147483647, not 'one'", 2},
      {"missing offset", kStart + "member,PLC1,Valves\\V1\\Shut,BOOL,,,,,,,,,,1,,,,,,,\n",
       "plant.csv: line 7, column offset: missing", 2},
      {"bad dimensions", kStart + "member,PLC1,Valves\\V1\\Shut,BOOL,,,,,,,,,0,1,0..9;5..4,,,,,,\n",
       "plant.csv: line 7, column dimensions: expected low..high pairs joined by ';' (0..9;1..4), each bound from "
       "-32768 to 32767 and low at most high, not '0..9;5..4'",
       2},
      {"column of another kind", kStart + "symbol,PLC1,B,BOOL,,,,,,,,,3,,,,,,,,\n",
       "plant.csv: line 7, column offset: must be empty in a symbol row", 2},
      {"empty text in a column of another kind", kStart + "block,PLC1,B,,,DB2,,,,,,,,8,,,,,,\"\",\n",
       "plant.csv: line 7, column version: must be empty in a block row", 2},
      {"unknown kind", kStart + "tag,PLC1,B,BOOL,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 7, column kind: unknown kind 'tag'", 2},
      {"wrong header", "kind,resource\n",
       "plant.csv: line 1: expected the header " + kHeader.substr(0, kHeader.size() - 1), 0},
      {"no header", "", "plant.csv: line 1: the header line is missing", 0},
      {"rows of an ended resource", kStart + "resource,PLC2,,,,,,,,,,,,,,,,,,,\nsymbol,PLC1,B,BOOL,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 8, column resource: the rows of resource 'PLC1' must come together, but they ended before", 3},
      {"row of a resource not given", kHeader + "symbol,PLC9,B,BOOL,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 2, column resource: no resource row for 'PLC9' before this row", 0},
      {"connection after a symbol", kStart + "connection,PLC1,CP1,,,,,,,,,,,,,,,,,,yes\n",
       "plant.csv: line 7: a connection row must follow its resource row or another connection row", 2},
      {"empty name", kStart + "symbol,PLC1,\"\",BOOL,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 7, column path: must not be empty", 2},
      {"quote inside a field", kStart + "symbol,PLC1,B\"C,BOOL,,,,,,,,,,,,,,,,,\n",
       "plant.csv: line 7, column path: a quote inside a field that does not begin with one", 2},
      {"carriage return alone", kStart + "symbol,PLC1,B,BOOL,,,,,,,,,,,,,,,,,\rsymbol\n",
       "plant.csv: line 7, column default: a carriage return without a line feed", 2},
  };
  // Each case is checked on its own, with a fresh stream and sink.
  for (const Case& c : cases) ExpectRefused(c);
}

TEST(CsvDescriptionReaderTest, TakesDefaultsForEmptyCellsAndALeadingByteOrderMark) {
  // A leading UTF-8 byte order mark is skipped, rows end in CR LF, and the last row has no line
  // end at all.
  std::istringstream in("\xEF\xBB\xBF" + kHeader +
                        "resource,PLC1,,,,,,,,,,,,,,,\"\",,,,\r\n"
                        "connection,PLC1,S1\\CP1,,,,,,,,,,,,,,,,,,yes\r\n"
                        "symbol,PLC1,A,dint,,,,,,,,,,,,,,,,,\r\n"
                        "symbol,PLC1,B,7,\"\",,3,,no,r,1e300,-5,,,,,,,,,");
  RecordingSink sink;
  ReadCsvDescription(in, "plant.csv", sink);
  // "dint" in any case and the bare number 7 both give data type 7.
  const SymbolDescription a = Symbol("A", 7);
  SymbolDescription b = Symbol("B", 7);
  // The quoted empty address is read as empty text.
  b.address = "";
  b.source = 3;
  b.visible = 1;
  b.access = 2;
  b.eu_hi = 1e300;
  b.eu_lo = -5;
  ResourceDescription plc1 = Resource("PLC1");
  // The quoted empty cell in the resource row sets dcomAddress to empty text.
  plc1.dcom_address = "";
  // The connection row adds to the resource's item, and the resource goes out only after it.
  plc1.connections = {{"S1\\CP1", true}};
  const std::vector<DescriptionItem> expected = {plc1, a, b};
  EXPECT_EQ(sink.items, expected);
  EXPECT_EQ(sink.places, (std::vector<std::string>{"plant.csv: line 2", "plant.csv: line 4", "plant.csv: line 5"}));
  EXPECT_TRUE(sink.ended);
}

TEST(CsvDescriptionReaderTest, RefusesMembersNestedPastSixtyFourLevels) {
  std::string rows = kStart;
  std::string path = "Valves\\V1";
  for (int level = 2; level <= 65; ++level) {
    path += "\\M";
    rows += "member,PLC1," + path + ",STRUCT,,,,,,,,,0,1,,,,,,,\n";
  }
  ExpectRefused({"65 levels", rows, "plant.csv: line 70, column path: members nest deeper than 64 levels", 2});
}

TEST(CsvDescriptionReaderTest, WhatTheSinkThrowsGoesOutUnchanged) {
  std::istringstream in(kStart);
  RecordingSink sink;
  // The sink throws after recording its first item.
  sink.after_item = [] { throw std::logic_error("refused"); };
  try {
    ReadCsvDescription(in, "plant.csv", sink);
    ADD_FAILURE() << "no exception";
  } catch (const InputError&) {
    ADD_FAILURE() << "the sink's exception was changed";
  } catch (const std::logic_error& error) {
    EXPECT_EQ(error.what(), std::string("refused"));
  }
  // Only the resource was delivered before the throw stopped reading.
  EXPECT_EQ(sink.items.size(), 1U);
}

}  // namespace
}  // namespace mapping
