// InsertSymbol on a block's interface: a symbol or a member placed by its
// full element name, its attributes read per position, the rows behind a
// member moved up by one ID with their bounds, all in one write.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engineering/block_fixture.h"
#include "tests/support/automation_arrays.h"
#include "tests/support/write_lock.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfserver/batch.h"
#include "tfserver/constants.h"
#include "tfserver/update.h"

namespace tfs::engineering_test {
namespace {

using test_support::DateVariant;
using test_support::LongArray;
using test_support::VariantArray;

// What a call answered: its status and its Errors array as "lower:e,e,...",
// or "empty".
struct Inserted {
  // Starts as E_UNEXPECTED, so an Inserted whose call was never made does not look like a success.
  HRESULT status = E_UNEXPECTED;
  std::string errors;
};

// Only a VT_I4 array is written out element by element, with its lower bound first. "1:0,0" is two
// zeros starting at index 1. Any other variant type shows as its VARTYPE number.
std::string ErrorsText(const tf::Variant& errors) {
  if (errors.Type() == VT_EMPTY) return "empty";
  if (errors.Type() != (VT_ARRAY | VT_I4)) return "type " + std::to_string(errors.Type());
  SAFEARRAY* array = V_ARRAY(errors.Get());
  LONG lower = 0;
  // If a bound read fails, upper stays below lower and the loop adds nothing.
  LONG upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  std::string text = std::to_string(lower) + ":";
  for (LONG i = lower; i <= upper; ++i) {
    LONG value = -1;
    // If the element read fails, -1 shows in its place.
    SafeArrayGetElement(array, &i, &value);
    text += (i == lower ? "" : ",") + std::to_string(value);
  }
  return text;
}

tf::Variant TextValue(const char* text) { return tf::Variant::FromUtf8(text); }

// The tree of PLC1's first block Tank (a structure a with two members, b,
// and an array d) and of a second block Pump after it, with the IDs the
// placement cases below name.
class InsertSymbolTest : public BlockTest {
 protected:
  // Tank's level-1 row is ID 0, and its members take IDs 1 to 5. Pump's level-1 row is then moved
  // to 6 so the two trees touch. The Tree check pins this layout before any test relies on the
  // IDs.
  void SetUp() override {
    BlockTest::SetUp();
    tank_ = AddBlock("DB1", "Tank", 64);
    ASSERT_TRUE(tank_);
    root_ = InterfaceOf(tank_.Get());
    ASSERT_TRUE(root_);
    // d is an array with one dimension, bounds 0 to 9, keyed by its ID 5. That Bounds row must
    // follow d whenever the IDs behind an insert move up.
    ASSERT_EQ(Raw("INSERT INTO [Structure PLC1](ID, Level, [Symbol Name], [Data Type], [Block Type], Size, Offset, "
                  "[Array Dims]) VALUES (1, 2, 'a', 32, 'UDT', 32, 0, 0), (2, 3, 'a1', 4, NULL, 16, 0, 0), "
                  "(3, 3, 'a2', 4, NULL, 16, 16, 0), (4, 2, 'b', 4, NULL, 16, 16, 0), "
                  "(5, 2, 'd', 5, NULL, 160, 48, 1);"
                  "INSERT INTO [Bounds PLC1] VALUES (5, 1, 0, 9)"),
              "");
    pump_ = AddBlock("DB2", "Pump", 64);
    ASSERT_TRUE(pump_);
    // Its level-1 row right behind Tank's tree, with no gap.
    ASSERT_EQ(Raw("UPDATE [Structure PLC1] SET ID = 6 WHERE [Symbol Name] = 'Pump';"
                  "INSERT INTO [Structure PLC1](ID, Level, [Symbol Name], [Data Type], Size, Offset, [Array Dims]) "
                  "VALUES (7, 2, 'p1', 4, 48, 0, 1); INSERT INTO [Bounds PLC1] VALUES (7, 1, 1, 3)"),
              "");
    ASSERT_EQ(Tree(), "0:Tank 1:a 2:a1 3:a2 4:b 5:d 6:Pump 7:p1 | 5:1:0:9 7:1:1:3");
  }
  void TearDown() override {
    root_.Reset();
    tank_.Reset();
    pump_.Reset();
    BlockTest::TearDown();
  }

  Inserted Insert(const std::string& name, const tf::Variant& ids, const tf::Variant& values,
                  ITFInterface2* container = nullptr) {
    tf::Variant errors(LONG{-1});
    Inserted result;
    // A null container means Tank's interface. The last test shows that any interface of the file
    // may be used.
    result.status =
        (container != nullptr ? container : root_.Get())->InsertSymbol(Text(name).Get(), *ids, *values, errors.Put());
    result.errors = ErrorsText(errors);
    return result;
  }
  // A member at `offset` with nothing else.
  Inserted InsertAt(const std::string& name, LONG offset) {
    // A member needs an Offset and nothing else, so every other column of the new row stays NULL.
    return Insert(name, LongArray({ATTRIBUTE_OFFSET}), VariantArray({tf::Variant(offset)}));
  }

  // The Structure rows as "ID:name" and the Bounds rows as
  // "ID:dimension:low:high", in key order.
  std::string Tree() const {
    // One row each, without its ";".
    auto one = [this](const std::string& sql) {
      std::string row = Raw(sql);
      // RawSql ends each row with ";", which is dropped so the two halves join around " | ".
      if (!row.empty() && row.back() == ';') row.pop_back();
      return row;
    };
    // The ordered subqueries give the rows in ID order, the order the expected strings are written
    // in.
    return one("SELECT group_concat(ID || ':' || [Symbol Name], ' ') FROM (SELECT * FROM [Structure PLC1] "
               "ORDER BY ID)") +
           " | " +
           one("SELECT group_concat(ID || ':' || Dimension || ':' || [Low Bound] || ':' || [High Bound], ' ') "
               "FROM (SELECT * FROM [Bounds PLC1] ORDER BY ID, Dimension)");
  }
  // Every row of the resource's tables, to see that a call wrote nothing.
  std::string Everything() const {
    // Covers every table an insert could touch, so any write by a refused call changes the text.
    return StructureRows() + BoundsRows() + Raw("SELECT * FROM [Tag List PLC1] ORDER BY 1");
  }

  tf::ComPtr<ITFBlock2> tank_;
  tf::ComPtr<ITFBlock2> pump_;
  tf::ComPtr<ITFInterface2> root_;
};

TEST_F(InsertSymbolTest, ASymbolRowHoldsItsNameTheAttributesGivenAndUpdated) {
  struct Case {
    const char* label;
    const char* name;
    std::vector<LONG> ids;
    std::vector<tf::Variant> values;
    LONG lower;
    const char* errors;
    const char* row;  // the Tag List row
  };
  // An identifier that is not known, like 7, still gets 0 in Errors. A text given for attribute 1
  // gets 2 and leaves the column NULL. With lower bound 1 the Errors array starts at 1 as well.
  const Case cases[] = {
      {"an unknown identifier only",
       "PLC1\\S1",
       {7},
       {TextValue("x")},
       0,
       "0:0",
       "S1|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|1;"},
      {"Data Type as a text is not used",
       "PLC1\\S2",
       {1, 5000},
       {TextValue("4"), TextValue("MW2")},
       0,
       "0:2,0",
       "S2|NULL|NULL|MW2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|1;"},
      {"every Tag List attribute, from lower bound 1",
       "SYM:\\[PLC1]/S3",
       {1, 4, 5, 102, 103, 5000, 5001, 5002, 5003, 5004, 5007},
       {tf::Variant(LONG{0x104}), DateVariant(46372.5), tf::Variant(LONG{2}), tf::Variant(1e39), tf::Variant(-1.0),
        TextValue(""), TextValue("PN1"), tf::Variant(LONG{1}), TextValue("FB1"), tf::Variant(LONG{3}),
        tf::Variant(LONG{16})},
       1,
       "1:0,0,0,0,0,0,0,0,0,0,0",
       "S3|4|FB1|NULL|NULL|46372.5|PN1|2|1|1.0e+39|-1.0|1;"},
  };
  // All three symbols go in before the Tag List is read once, sorted by name as S1, S2, S3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Inserted inserted = Insert(c.name, LongArray(c.ids, c.lower), VariantArray(c.values, c.lower));
    EXPECT_EQ(inserted.status, S_OK) << LastFailure();
    EXPECT_EQ(inserted.errors, c.errors);
  }
  EXPECT_EQ(Raw("SELECT * FROM [Tag List PLC1] ORDER BY 1"), std::string(cases[0].row) + cases[1].row + cases[2].row);
  // A name taken fails in the database, with the errors given.
  const Inserted again = Insert("PLC1\\s1", LongArray({1}), VariantArray({TextValue("x")}));
  EXPECT_EQ(again.status, static_cast<HRESULT>(0x800A0BCE));
  EXPECT_EQ(again.errors, "0:2");
  // A resource the tag file does not hold: its table is missing.
  EXPECT_EQ(Insert("PLC9\\S1", LongArray({}), VariantArray({})).status, static_cast<HRESULT>(0x800A0C06));
}

// One placement: the member's full name, its Offset and the Tree text expected after the insert.
struct PlaceCase {
  const char* name;
  LONG offset;
  const char* tree;
};

// Lets gtest name a failing parameter by its name and offset instead of dumping raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name << " at " << c.offset; }

class InsertSymbolPlaceTest : public InsertSymbolTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(InsertSymbolPlaceTest, AMemberGoesAfterItsSmallerSiblingsWithTheRowsBehindMovedUp) {
  const PlaceCase& c = GetParam();
  const Inserted inserted = InsertAt(c.name, c.offset);
  ASSERT_EQ(inserted.status, S_OK) << LastFailure();
  EXPECT_EQ(inserted.errors, "0:0");
  EXPECT_EQ(Tree(), c.tree);
  // Only the member's own columns, its level by its path.
  const std::string name = c.name;
  // The member's own name is what follows the last separator of any kind, so "PLC1/Tank.a/n" gives
  // n.
  const std::string last = name.substr(name.find_last_of("\\./") + 1);
  // Level is the number of separators. "PLC1\Tank\a\m" has three of them and four parts, so m is
  // expected at level 3.
  const auto parts = static_cast<LONG>(
      std::count_if(name.begin(), name.end(), [](char ch) { return ch == '\\' || ch == '.' || ch == '/'; }) + 1);
  EXPECT_EQ(Raw("SELECT Level, [Data Type], Size, Offset, [Array Dims], Connection, Updated FROM [Structure PLC1] "
                "WHERE [Symbol Name] = '" +
                last + "'"),
            std::to_string(parts - 1) + "|NULL|NULL|" + std::to_string(c.offset) + "|0|NULL|1;");
  // No stored query is left behind, nor made.
  EXPECT_EQ(Raw("SELECT count(*) FROM sqlite_schema WHERE name = '__tf_queries'") == "1;"
                ? Raw("SELECT count(*) FROM __tf_queries")
                : "0;",
            "0;");
}

// Each expected tree raises the new member's ID and every ID behind it by one, Bounds rows
// included. For example, c at 32 lands after b (16) and before d (48) and takes ID 5. d then
// becomes 6 and its bounds row becomes 6:1:0:9.
INSTANTIATE_TEST_SUITE_P(
    Places, InsertSymbolPlaceTest,
    testing::Values(
        // Before the first sibling with an equal or greater Offset; a's
        // subtree keeps its IDs.
        PlaceCase{"PLC1\\Tank\\c", 32, "0:Tank 1:a 2:a1 3:a2 4:b 5:c 6:d 7:Pump 8:p1 | 6:1:0:9 8:1:1:3"},
        PlaceCase{"PLC1\\Tank\\b0", 16, "0:Tank 1:a 2:a1 3:a2 4:b0 5:b 6:d 7:Pump 8:p1 | 6:1:0:9 8:1:1:3"},
        PlaceCase{"PLC1\\Tank\\first", 0, "0:Tank 1:first 2:a 3:a1 4:a2 5:b 6:d 7:Pump 8:p1 | 6:1:0:9 8:1:1:3"},
        // After the container's last member, before the next block.
        PlaceCase{"PLC1\\Tank\\z", 1000, "0:Tank 1:a 2:a1 3:a2 4:b 5:d 6:z 7:Pump 8:p1 | 5:1:0:9 8:1:1:3"},
        // Inside a structure, at level 3.
        PlaceCase{"PLC1\\Tank\\a\\m", 8, "0:Tank 1:a 2:a1 3:m 4:a2 5:b 6:d 7:Pump 8:p1 | 6:1:0:9 8:1:1:3"},
        PlaceCase{"PLC1/Tank.a/n", 99, "0:Tank 1:a 2:a1 3:a2 4:n 5:b 6:d 7:Pump 8:p1 | 6:1:0:9 8:1:1:3"},
        // Behind the table's last row: nothing moves.
        PlaceCase{"PLC1\\Pump\\q", 5, "0:Tank 1:a 2:a1 3:a2 4:b 5:d 6:Pump 7:p1 8:q | 5:1:0:9 7:1:1:3"}));

// Low and high bounds are paired by position into dimensions numbered 1 and 2. This holds whatever
// lower bound the outer arrays carry and even though the low-bound array starts at lower + 5.
TEST_F(InsertSymbolTest, AMembersBoundsAreNumberedFromOneWhateverTheArraysLowerBound) {
  for (const LONG lower : {0, 1}) {
    SCOPED_TRACE(lower);
    const std::string name = "x" + std::to_string(lower);
    const Inserted inserted =
        Insert("PLC1\\Pump\\" + name,
               LongArray({ATTRIBUTE_HIGHBOUNDS, ATTRIBUTE_OFFSET, ATTRIBUTE_LOWBOUNDS, ATTRIBUTE_DATATYPE}, lower),
               VariantArray({LongArray({9, 40000}, lower), tf::Variant(LONG{16}), LongArray({0, 1}, lower + 5),
                             tf::Variant(LONG{TYPE_INT})},
                            lower));
    ASSERT_EQ(inserted.status, S_OK) << LastFailure();
    EXPECT_EQ(inserted.errors, std::to_string(lower) + ":0,0,0,0");
  }
  // x0 goes in first, behind p1. x1 has the same Offset 16, so it goes before x0 and takes ID 8,
  // pushing x0 to 9. 40000 comes back as -25536, which is 40000 - 65536, so the high bound keeps
  // only 16 bits.
  EXPECT_EQ(Tree(),
            "0:Tank 1:a 2:a1 3:a2 4:b 5:d 6:Pump 7:p1 8:x1 9:x0 | 5:1:0:9 7:1:1:3 8:1:0:9 8:2:1:-25536 9:1:0:9 "
            "9:2:1:-25536");
  // Array Dims counts the two bound pairs.
  EXPECT_EQ(Raw("SELECT [Data Type], [Array Dims] FROM [Structure PLC1] WHERE ID >= 8"), "5|2;5|2;");
}

TEST_F(InsertSymbolTest, RefusedCallsWriteNothing) {
  struct Case {
    const char* label;
    const char* name;
    tf::Variant ids;
    tf::Variant values;
    HRESULT status;
    const char* errors;
  };
  const tf::Variant offset = LongArray({ATTRIBUTE_OFFSET});
  const tf::Variant at_8 = VariantArray({tf::Variant(LONG{8})});
  // Refusals of the arrays' shape or contents leave Errors empty. Later refusals come with one
  // slot per identifier, and only the Offset of the wrong type marks its slot with 2.
  const Case cases[] = {
      {"identifiers that are no array", "PLC1\\Tank\\x", tf::Variant(LONG{5008}), at_8, E_INVALIDARG, "empty"},
      {"values that are no array of variants", "PLC1\\Tank\\x", offset, LongArray({8}), E_INVALIDARG, "empty"},
      {"values with other bounds", "PLC1\\Tank\\x", offset, VariantArray({tf::Variant(LONG{8})}, 1), E_INVALIDARG,
       "empty"},
      {"an engineering range that is no number", "PLC1\\Tank\\x", LongArray({5008, 102}),
       VariantArray({tf::Variant(LONG{8}), tf::Variant(std::nan(""))}), E_INVALIDARG, "empty"},
      {"fewer high than low bounds", "PLC1\\Tank\\x", LongArray({5008, 5005, 5006}),
       VariantArray({tf::Variant(LONG{8}), LongArray({0, 0}), LongArray({9})}), E_INVALIDARG, "empty"},
      {"a name that cannot be split", "PLC1\\\\x", offset, at_8, E_INVALIDITEMLEXICAL, "0:0"},
      {"a name of one element", "PLC1", offset, at_8, E_FAIL, "0:0"},
      {"no element at all", "SYM:", offset, at_8, E_FAIL, "0:0"},
      {"a member without an Offset", "PLC1\\Tank\\x", LongArray({1}), VariantArray({tf::Variant(LONG{4})}),
       E_INVALIDARG, "0:0"},
      {"a member whose Offset has another type", "PLC1\\Tank\\x", offset, VariantArray({tf::Variant(8.0)}),
       E_INVALIDARG, "0:2"},
      {"bounds for a symbol", "PLC1\\S", LongArray({5005, 5006}), VariantArray({LongArray({0}), LongArray({1})}),
       E_INVALIDARG, "0:0,0"},
      {"a container that is an elementary member", "PLC1\\Tank\\b\\x", offset, at_8, E_INVALIDARG, "0:0"},
      {"a container that is an array of a type", "PLC1\\Tank\\d\\x", offset, at_8, E_INVALIDARG, "0:0"},
      {"a container the tree does not hold", "PLC1\\Tank\\nope\\x", offset, at_8, E_ENTRYNOTFOUND, "0:0"},
      {"a member of another block's tree", "PLC1\\Pump\\a\\x", offset, at_8, E_ENTRYNOTFOUND, "0:0"},
      {"a block the tree does not hold", "PLC1\\Silo\\x", offset, at_8, E_ENTRYNOTFOUND, "0:0"},
      {"only low bounds", "PLC1\\Tank\\x", LongArray({5008, 5005}),
       VariantArray({tf::Variant(LONG{8}), LongArray({0})}), E_BOUNDSINCOMPLETE, "0:0,0"},
      {"only high bounds", "PLC1\\Tank\\a\\x", LongArray({5006, 5008}),
       VariantArray({LongArray({0}), tf::Variant(LONG{8})}), E_BOUNDSINCOMPLETE, "0:0,0"},
  };
  // Taken once, so any stray write is caught at the case that made it, since each later case must
  // still match SetUp's state.
  const std::string before = Everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Inserted inserted = Insert(c.name, c.ids, c.values);
    EXPECT_EQ(inserted.status, c.status) << LastFailure();
    EXPECT_EQ(inserted.errors, c.errors);
    EXPECT_EQ(Everything(), before);
  }
}

// PLC2's Structure table is empty, so even a block name finds no container and nothing is written.
TEST_F(InsertSymbolTest, AResourceWithoutMembersHasNoContainer) {
  ASSERT_TRUE(Added("PLC2"));
  const Inserted inserted = Insert("PLC2\\Tank\\x", LongArray({5008}), VariantArray({tf::Variant(LONG{0})}));
  EXPECT_EQ(inserted.status, E_ENTRYNOTFOUND);
  EXPECT_EQ(Raw("SELECT count(*) FROM [Structure PLC2]"), "0;");
}

TEST_F(InsertSymbolTest, AnotherWriterHoldingTheFileMakesTheCallFailAndWriteNothing) {
  const std::string before = Everything();
  {
    // The lock ends with this scope, so the comparison below reads the file unhindered.
    test_support::WriteLock lock(path_);
    const Inserted inserted = InsertAt("PLC1\\Tank\\c", 32);
    EXPECT_EQ(inserted.status, static_cast<HRESULT>(0x800A0CBC)) << LastFailure();
    EXPECT_EQ(inserted.errors, "0:0");
  }
  EXPECT_EQ(Everything(), before);
}

// Inside the batch nothing reaches the file, and a refused call does not discard what the batch
// holds. After Commit, c stands at ID 5 as in the placement case.
TEST_F(InsertSymbolTest, InsideABatchTheInsertLandsWithTheBatch) {
  tf::ComPtr<ITFBatch> batch;
  ASSERT_EQ(server_->QueryInterface(IID_ITFBatch, batch.PutVoid()), S_OK);
  const std::string before = Everything();
  ASSERT_EQ(batch->Begin(), S_OK);
  EXPECT_EQ(InsertAt("PLC1\\Tank\\c", 32).status, S_OK);
  // A refused call inside the batch leaves the batch's writes as they are.
  EXPECT_EQ(InsertAt("PLC1\\Tank\\nope\\x", 0).status, E_ENTRYNOTFOUND);
  // Raw reads apart from the server object, so the batch's pending insert is not seen until
  // Commit.
  EXPECT_EQ(Everything(), before);
  ASSERT_EQ(batch->Commit(), S_OK);
  EXPECT_EQ(Tree(), "0:Tank 1:a 2:a1 3:a2 4:b 5:c 6:d 7:Pump 8:p1 | 6:1:0:9 8:1:1:3");
}

TEST_F(InsertSymbolTest, AStaleStoredShiftQueryDoesNotStandInTheWay) {
  // What an older writer, or one killed inside its shift, left behind: its
  // ascending order would meet a duplicate ID at once.
  ASSERT_EQ(Raw("CREATE TABLE IF NOT EXISTS __tf_queries(name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, "
                "sql TEXT NOT NULL);"
                "INSERT INTO __tf_queries VALUES ('SortDescend', 'SELECT * FROM [Structure PLC1] ORDER BY ID ASC;')"),
            "");
  // A leftover SortDescend query sorts ascending and would meet a duplicate ID at the first move.
  // The insert must succeed without it and must also leave it stored, as the check below shows.
  EXPECT_EQ(InsertAt("PLC1\\Tank\\c", 32).status, S_OK) << LastFailure();
  EXPECT_EQ(Tree(), "0:Tank 1:a 2:a1 3:a2 4:b 5:c 6:d 7:Pump 8:p1 | 6:1:0:9 8:1:1:3");
  EXPECT_EQ(Raw("SELECT * FROM __tf_queries"), "SortDescend|SELECT * FROM [Structure PLC1] ORDER BY ID ASC;;");
}

TEST_F(InsertSymbolTest, AnyContainerOfTheFileServesAnyBlockOfIt) {
  tf::ComPtr<ITFInterface2> pump_root = InterfaceOf(pump_.Get());
  tf::ComPtr<ITFInterface2> child;
  ASSERT_EQ(pump_root->AddStruct(Text("s").Get(), 2, 64, 16, Text("UDT").Get(), Text("PN1").Get(), *tf::Variant().Get(),
                                 child.Put()),
            S_OK);
  // The call goes through s's interface although s belongs to Pump. The container is found from
  // the element name, not from the interface the call is made on.
  ASSERT_EQ(Insert("PLC1\\Tank\\c", LongArray({5008}), VariantArray({tf::Variant(LONG{32})}), child.Get()).status,
            S_OK);
  EXPECT_EQ(Tree(), "0:Tank 1:a 2:a1 3:a2 4:b 5:c 6:d 7:Pump 8:p1 10:s | 6:1:0:9 8:1:1:3");
}

}  // namespace
}  // namespace tfs::engineering_test
