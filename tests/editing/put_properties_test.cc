// PutProperties through the server object's IUpdate2 face.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/tag_file_server.h"
#include "tests/core/server_fixture.h"
#include "tests/editing/bulk_plant.h"
#include "tests/editing/bulk_properties_calls.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/write_lock.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/constants.h"
#include "tfserver/failure_text.h"
#include "tfserver/status_codes.h"

namespace tfs {
namespace {

using bulk_test::IdArray;
using bulk_test::Put;
using bulk_test::PutAnswer;
using bulk_test::ValueArray;
using server_test::ServerTest;
using Pairs = std::vector<std::pair<LONG, tf::Variant>>;
using Strings = std::vector<std::string>;

// Builders for the values the pairs carry. Longs makes an integer array with the given lower
// bound, the form the bounds identifiers 5005 and 5006 take.
tf::Variant Long(LONG value) { return tf::Variant(value); }
tf::Variant Real(double value) { return tf::Variant(value); }
tf::Variant Text(const char* text) { return tf::Variant::FromUtf8(text); }
tf::Variant Longs(const std::vector<LONG>& values, LONG lower = 0) { return IdArray(values, lower); }

// Same set-up as the read tests: a fresh plant tag file, opened on a new server for each test,
// with update_ kept for the calls.
class PutPropertiesTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    path_ = folder_.File("plant.ssd");
    bulk_test::BuildPlant(path_);
    engineer_ = NewServer();
    ASSERT_EQ(server_test::PutTagFile(engineer_.Get(), path_), S_OK);
    ASSERT_EQ(engineer_->Open(), S_OK);
    ASSERT_EQ(engineer_.As(update_), S_OK);
  }
  void TearDown() override {
    update_.Reset();
    engineer_.Reset();
    ServerTest::TearDown();
  }

  // Rows snapshots the whole plant, so a refused call can be shown to change nothing. Row reads
  // the given columns of the rows matching where: columns are joined by "|", each row ends with
  // ";", and a null shows as NULL, as in "5|MW10;".
  std::string Rows() const { return bulk_test::PlantRows(path_); }
  std::string Row(const std::string& table, const std::string& columns, const std::string& where) const {
    return bulk_test::PlantRow(path_, table, columns, where);
  }
  // Gives an empty text when the interface or the call fails. Used only to explain a failing
  // status in the assertion output.
  std::string LastFailure() {
    tf::ComPtr<ITFLastFailure> failure;
    tf::Bstr text;
    if (FAILED(engineer_.As(failure)) || FAILED(failure->get_LastFailureText(text.Put()))) return {};
    return text.ToUtf8();
  }

  std::string path_;
  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<IUpdate2> update_;
};

// One write: identifier and value pairs in call order; the table, row and columns to read back
// with their expected text; and each pair's expected error code as text. "0" means written; "2"
// means a value of the wrong type.
struct WriteCase {
  const char* label;
  const char* name;  // a full element name
  Pairs pairs;
  const char* table;    // "Tag List" or "Structure"
  const char* where;    // the row written
  const char* columns;  // what is read back from it
  const char* row;
  Strings errors;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class PutPropertiesWriteTest : public PutPropertiesTest, public testing::WithParamInterface<WriteCase> {};

// Every case must succeed, give an I4 errors array matching the pairs, and mark the written row's
// Updated column as 1.
TEST_P(PutPropertiesWriteTest, WritesTheRememberedAttributesIntoTheElementsRow) {
  const WriteCase& c = GetParam();
  const PutAnswer answer = Put(update_.Get(), c.name, 1, c.pairs);
  EXPECT_EQ(answer.status, S_OK) << LastFailure();
  EXPECT_EQ(answer.errors.vt, VT_I4);
  EXPECT_EQ(answer.errors.elements, c.errors);
  EXPECT_EQ(Row(c.table, c.columns, c.where), c.row);
  EXPECT_EQ(Row(c.table, "Updated", c.where), "1;");
}

// The columns read back show the identifiers: 1 Data Type, 4 Time Stamp, 5 Access, 102 EUHi, 103
// EULo, 5000 Address, 5001 Connection, 5002 Visible, 5003 Block Type, 5007 Size, 5008 Offset.
// Limits are clamped to the type: -40000 on an INT becomes -32768. A type written in the same call
// sets the clamp, so 1e39 with TYPE_REAL becomes the largest float and the read-back comparison
// yields 1. Byte columns keep the low 8 bits, so 0x105 stores 5.
INSTANTIATE_TEST_SUITE_P(
    Rows, PutPropertiesWriteTest,
    testing::Values(
        // The engineering range is held inside the range of the Data Type.
        WriteCase{"EuLowOfInt",
                  "PLC1/Speed",
                  {{103, Real(-40000)}},
                  "Tag List",
                  "[Symbol Name] = 'Speed'",
                  "EULo",
                  "-32768.0;",
                  {"0"}},
        WriteCase{"EuHighOfWord",
                  "PLC1/Level",
                  {{102, Real(100000)}},
                  "Tag List",
                  "[Symbol Name] = 'Level'",
                  "EUHi",
                  "65535.0;",
                  {"0"}},
        WriteCase{
            "EuHighOfAStringMember", "PLC1/DB1/S", {{102, Real(5)}}, "Structure", "ID = 4", "EUHi", "0.0;", {"0"}},
        WriteCase{
            "EuLowOfByte", "PLC1/Flag", {{103, Real(-5)}}, "Tag List", "[Symbol Name] = 'Flag'", "EULo", "0.0;", {"0"}},
        WriteCase{"EuHighOfTheTypeWrittenInTheSameCall",
                  "PLC1/Speed",
                  {{102, Real(1e39)}, {1, Long(TYPE_REAL)}},
                  "Tag List",
                  "[Symbol Name] = 'Speed'",
                  "[Data Type], EUHi = 3.4028234663852886e38",
                  "8|1;",
                  {"0", "0"}},
        // A value of the wrong type is not written; the others are.
        WriteCase{"TypeGivenAsText",
                  "PLC1/Speed",
                  {{1, Text("8")}, {5000, Text("MW10")}},
                  "Tag List",
                  "[Symbol Name] = 'Speed'",
                  "[Data Type], Address",
                  "5|MW10;",
                  {"2", "0"}},
        WriteCase{"EmptyAddress",
                  "PLC1/Speed",
                  {{5000, Text("")}},
                  "Tag List",
                  "[Symbol Name] = 'Speed'",
                  "Address",
                  "NULL;",
                  {"0"}},
        WriteCase{"LaterPositionWins",
                  "PLC1/Speed",
                  {{5000, Text("MW10")}, {5000, Text("MW12")}},
                  "Tag List",
                  "[Symbol Name] = 'Speed'",
                  "Address",
                  "MW12;",
                  {"0", "0"}},
        WriteCase{"IgnoredIdentifiers",
                  "PLC1/Speed",
                  {{5004, Long(3)}, {7, Text("x")}, {5007, Long(1)}},
                  "Tag List",
                  "[Symbol Name] = 'Speed'",
                  "Source, Address",
                  "NULL|MW2;",
                  {"0", "0", "0"}},
        WriteCase{"SymbolColumns",
                  "PLC1/Motor",
                  {{4, bulk_test::DateValue(46300.25)},
                   {5, Long(1)},
                   {5001, Text("CON9")},
                   {5002, Long(1)},
                   {5003, Text("T_M")}},
                  "Tag List",
                  "[Symbol Name] = 'Motor'",
                  "[Time Stamp], Access, Connection, Visible, [Block Type]",
                  "46300.25|1|CON9|1|T_M;",
                  {"0", "0", "0", "0", "0"}},
        WriteCase{"MemberColumns",
                  "PLC1/DB2/C/Y",
                  {{5003, Text("T_Y")},
                   {5007, Long(32)},
                   {5008, Long(8)},
                   {5001, Text("CON9")},
                   {5, Long(1)},
                   {5002, Long(1)},
                   {5000, Text("DB2.DBD3")},
                   {4, bulk_test::DateValue(46300.25)}},
                  "Structure",
                  "ID = 9",
                  "[Block Type], Size, Offset, Connection, Access, Visible, Address, [Array Dims]",
                  "T_Y|32|8|CON9|1|1|DB2.DBD3|NULL;",
                  {"0", "0", "0", "0", "0", "0", "0", "0"}},
        WriteCase{"ByteColumnsTakeTheLow8Bits",
                  "PLC1/DB1/A/X",
                  {{1, Long(0x105)}, {5, Long(0x203)}},
                  "Structure",
                  "ID = 3",
                  "[Data Type], Access",
                  "5|3;",
                  {"0", "0"}}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.label); });

// The errors array takes the identifier array's lower bound. The text given for Data Type is
// refused with 2, while the address beside it is written.
TEST_F(PutPropertiesTest, ErrorsTakeTheBoundsOfTheIdentifierArray) {
  for (const LONG lower : {0, 1}) {
    SCOPED_TRACE(lower);
    const PutAnswer answer = Put(update_.Get(), "PLC1/Speed", 1, {{1, Text("x")}, {5000, Text("MW8")}}, lower);
    EXPECT_EQ(answer.status, S_OK);
    EXPECT_EQ(answer.errors.lower, lower);
    EXPECT_EQ(answer.errors.elements, (Strings{"2", "0"}));
  }
}

// With the cursor at PLC1/DB1 and full_name 0, "A" names DB1's member, row ID 2. With full_name 1
// the name is taken whole and may use dots as separators, so "PLC1.DB2.A" names row ID 7.
TEST_F(PutPropertiesTest, TheNameIsTakenRelativeToTheCursorOrWhole) {
  ASSERT_EQ(update_->ChangePos(tf::Bstr(L"PLC1/DB1").Get(), *tf::Variant().Get(), 0), S_OK);
  EXPECT_EQ(Put(update_.Get(), "A", 0, {{5000, Text("here")}}).status, S_OK);
  EXPECT_EQ(Row("Structure", "Address", "ID = 2"), "here;");
  EXPECT_EQ(Put(update_.Get(), "PLC1.DB2.A", 1, {{5000, Text("there")}}).status, S_OK);
  EXPECT_EQ(Row("Structure", "Address", "ID = 7"), "there;");
}

// A symbol name that only member rows carry names no Tag List row: nothing
// is written, least of all a member of some block's tree.
TEST_F(PutPropertiesTest, ASymbolTheTagListDoesNotHoldIsNotFoundEvenWhenAMemberHasItsName) {
  // Even though the status is a failure and no row changes, the errors array still comes back with
  // 0 for both pairs.
  const std::string before = Rows();
  const PutAnswer answer = Put(update_.Get(), "PLC1/A", 1, {{5000, Text("X")}, {1, Long(TYPE_INT)}});
  EXPECT_EQ(answer.status, E_ENTRYNOTFOUND);
  EXPECT_EQ(answer.errors.elements, (Strings{"0", "0"}));
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Put(update_.Get(), "PLC1/DB1/Z", 1, {{5000, Text("X")}}).status, E_ENTRYNOTFOUND);
  EXPECT_EQ(Put(update_.Get(), "PLC1/DB1/C/Y", 1, {{5000, Text("X")}}).status, E_ENTRYNOTFOUND);
  EXPECT_EQ(Rows(), before);
}

// TYPE_BLOCK on a symbol that has a tree writes the same values into its Tag List row and its
// level-one Structure row, ID 10. The EUHi of 50 is stored as 0.0 in both.
TEST_F(PutPropertiesTest, BlockTypeOnASymbolWritesItsLevelOneRowToo) {
  const PutAnswer answer =
      Put(update_.Get(), "PLC1/BLK", 1, {{1, Long(TYPE_BLOCK)}, {5001, Text("CON7")}, {102, Real(50)}});
  ASSERT_EQ(answer.status, S_OK) << LastFailure();
  EXPECT_EQ(Row("Tag List", "[Data Type], Connection, EUHi, Updated", "[Symbol Name] = 'BLK'"), "64|CON7|0.0|1;");
  EXPECT_EQ(Row("Structure", "ID, [Data Type], Connection, EUHi, Updated", "[Symbol Name] = 'BLK'"),
            "10|64|CON7|0.0|1;");
  // Its members stay as they were.
  EXPECT_EQ(Row("Structure", "Connection", "ID = 11"), "S1\\CP1;");
}

// Lonely has no tree, so there is no level-one row for the block type. The call answers
// E_ENTRYNOTFOUND, and the address given with it is not written either.
TEST_F(PutPropertiesTest, BlockTypeOnASymbolWithoutATreeWritesNothing) {
  const std::string before = Rows();
  EXPECT_EQ(Put(update_.Get(), "PLC1/Lonely", 1, {{1, Long(TYPE_BLOCK)}, {5000, Text("X")}}).status, E_ENTRYNOTFOUND);
  EXPECT_EQ(Rows(), before);
}

// Low bounds {0, 1} and high bounds {19, 5} give two dimensions, stored as Bounds rows numbered 1
// and 2 whatever the arrays' lower bound. The second pass writes the same values and still leaves
// exactly two rows.
TEST_F(PutPropertiesTest, BothBoundsArraysWriteTheDimensionsCountedFromOne) {
  for (const LONG lower : {0, 1}) {
    SCOPED_TRACE(lower);
    const PutAnswer answer =
        Put(update_.Get(), "PLC1/DB1/ARR", 1, {{5005, Longs({0, 1}, lower)}, {5006, Longs({19, 5}, lower)}});
    ASSERT_EQ(answer.status, S_OK) << LastFailure();
    EXPECT_EQ(Row("Structure", "[Array Dims]", "ID = 5"), "2;");
    EXPECT_EQ(Row("Bounds", "*", "ID = 5 ORDER BY Dimension"), "5|1|0|19;5|2|1|5;");
  }
  // A member without dimensions gets its first ones.
  ASSERT_EQ(Put(update_.Get(), "PLC1/DB2/A", 1, {{5005, Longs({1})}, {5006, Longs({8})}}).status, S_OK);
  EXPECT_EQ(Row("Structure", "[Array Dims]", "ID = 7"), "1;");
  EXPECT_EQ(Row("Bounds", "*", "ID = 7"), "7|1|1|8;");
}

// Either bounds array without the other refuses the whole call. The address is then not written,
// even though its own error is 0.
TEST_F(PutPropertiesTest, OneBoundsArrayAloneWritesNothing) {
  const std::string before = Rows();
  for (const LONG id : {5005, 5006}) {
    const PutAnswer answer = Put(update_.Get(), "PLC1/DB1/ARR", 1, {{5000, Text("X")}, {id, Longs({0, 1})}});
    EXPECT_EQ(answer.status, E_BOUNDSINCOMPLETE);
    EXPECT_EQ(answer.errors.elements, (Strings{"0", "0"}));
    EXPECT_EQ(Rows(), before);
  }
}

// Bounds are refused for a symbol with or without a tree. The data type and address in the same
// call are not written.
TEST_F(PutPropertiesTest, BoundsForASymbolAreRefusedBeforeAnythingIsWritten) {
  const std::string before = Rows();
  for (const char* name : {"PLC1/Speed", "PLC1/BLK"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(
        Put(update_.Get(), name, 1, {{1, Long(TYPE_BLOCK)}, {5000, Text("X")}, {5005, Longs({0})}, {5006, Longs({3})}})
            .status,
        E_INVALIDARG);
    EXPECT_EQ(Rows(), before);
  }
}

// Raw arrays go in directly here: lower bounds that differ, fewer values than identifiers, NaN or
// infinite reals, a NaN date, high bounds shorter than low, and an identifier or value given as no
// array. Each gives E_INVALIDARG, no errors array, and unchanged rows.
TEST_F(PutPropertiesTest, ArraysThatDoNotPairUpOrValuesThatAreNoNumbersAreRefused) {
  const std::string before = Rows();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Refused {
    const char* label;
    tf::Variant ids;
    tf::Variant values;
  };
  std::vector<Refused> cases;
  cases.push_back({"other lower bound", IdArray({5000, 1}), ValueArray({Text("X"), Long(5)}, 1)});
  cases.push_back({"fewer values", IdArray({5000, 1}), ValueArray({Text("X")})});
  cases.push_back({"NaN EUHi", IdArray({5000, 102}), ValueArray({Text("X"), Real(nan)})});
  cases.push_back({"infinite EULo", IdArray({5000, 103}), ValueArray({Text("X"), Real(-infinity)})});
  cases.push_back({"NaN date", IdArray({5000, 4}), ValueArray({Text("X"), bulk_test::DateValue(nan)})});
  cases.push_back({"high bounds shorter", IdArray({5005, 5006}), ValueArray({Longs({0, 1}), Longs({9})})});
  cases.push_back({"no identifier array", tf::Variant(LONG{5000}), ValueArray({Text("X")})});
  cases.push_back({"no value array", IdArray({5000}), Text("X")});
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.label);
    const PutAnswer answer = bulk_test::PutWithArrays(update_.Get(), "PLC1/DB1/ARR", 1, *c.ids.Get(), *c.values.Get());
    EXPECT_EQ(answer.status, E_INVALIDARG);
    EXPECT_FALSE(answer.errors.given);
    EXPECT_EQ(Rows(), before);
  }
}

// A failed name still gives the errors array, with 2 for the text given as Data Type and 0 for the
// address. A resource without tables answers the database engine's table-not-found status.
TEST_F(PutPropertiesTest, NamesThatNameNoSymbolOrMemberAreRefusedWithTheErrorsGiven) {
  const std::string before = Rows();
  const struct {
    const char* name;
    LONG full_name;
    HRESULT status;
  } cases[] = {{"Speed", 0, E_INVALIDITEMLEXICAL},
               {"PLC1//Speed", 1, E_INVALIDITEMLEXICAL},
               {"PLC1", 1, E_INVALIDARG},
               {"", 1, E_INVALIDARG},
               // A resource without tables: the engine's answer.
               {"NOSUCH/Speed", 1, tf::dao::StatusOf(tf::dao::ErrorNumber::kTableNotFound)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PutAnswer answer = Put(update_.Get(), c.name, c.full_name, {{1, Text("x")}, {5000, Text("X")}});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.errors.elements, (Strings{"2", "0"}));
  }
  EXPECT_EQ(Rows(), before);
}

// The lock lives only inside this block, so it is released before the rows are read back. While it
// is held, the call answers the engine's locked status.
TEST_F(PutPropertiesTest, ALockedFileGivesTheEnginesStatusAndWritesNothing) {
  const std::string before = Rows();
  {
    test_support::WriteLock lock(path_);
    ASSERT_TRUE(lock.Held());
    EXPECT_EQ(
        Put(update_.Get(), "PLC1/DB1/ARR", 1, {{5000, Text("X")}, {5005, Longs({0, 1})}, {5006, Longs({9, 9})}}).status,
        tf::dao::StatusOf(tf::dao::ErrorNumber::kLocked));
  }
  EXPECT_EQ(Rows(), before);
}

// A null errors location gives E_POINTER. After Close, the same write answers E_NOTAGFILEOPEN.
TEST_F(PutPropertiesTest, AMissingErrorsLocationOrAClosedTagFileIsRefused) {
  tf::Variant ids = IdArray({5000});
  tf::Variant values = ValueArray({Text("X")});
  EXPECT_EQ(update_->PutProperties(tf::Bstr(L"PLC1/Speed").Get(), *tf::Variant().Get(), 1, *ids.Get(), *values.Get(),
                                   nullptr),
            E_POINTER);
  ASSERT_EQ(engineer_->Close(), S_OK);
  EXPECT_EQ(Put(update_.Get(), "PLC1/Speed", 1, {{5000, Text("X")}}).status, E_NOTAGFILEOPEN);
}

}  // namespace
}  // namespace tfs
