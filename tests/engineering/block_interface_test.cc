// A block's interface: the containers of its member tree and the appends
// that write its members.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "session/module_count.h"
#include "tests/engineering/block_fixture.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/variant.h"

namespace tfs::engineering_test {
namespace {

tf::Variant Missing() {
  // VT_ERROR with DISP_E_PARAMNOTFOUND is how automation marks an optional argument that was left
  // out.
  tf::Variant v;
  v.Put()->vt = VT_ERROR;
  v.Get()->scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// Each test gets block DB1 with tag Tank and size 64, plus its root interface.
class BlockInterfaceTest : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    block_ = AddBlock("DB1", "Tank", 64);
    ASSERT_TRUE(block_);
    root_ = InterfaceOf(block_.Get());
    ASSERT_TRUE(root_);
  }
  void TearDown() override {
    root_.Reset();
    block_.Reset();
    BlockTest::TearDown();
  }

  HRESULT Terminal(ITFInterface2* container, const std::string& name, LONG level,
                   const VARIANT& dimensions = *tf::Variant().Get(), LONG offset = 0) {
    // Every terminal is 16 wide, of TYPE_INT, with connection PN1. Only the name, level, offset
    // and dimensions vary.
    return container->AddTerminal(Text(name).Get(), level, offset, 16, TYPE_INT, Text("PN1").Get(), dimensions);
  }
  // Checks the status against expected and returns the child container, which is null when the
  // call is refused.
  tf::ComPtr<ITFInterface2> Struct(ITFInterface2* container, const std::string& name, LONG level, LONG offset = 0,
                                   HRESULT expected = S_OK) {
    tf::ComPtr<ITFInterface2> child;
    tf::Variant none;
    EXPECT_EQ(container->AddStruct(Text(name).Get(), level, offset, 32, Text("UDT1").Get(), Text("PN1").Get(),
                                   *none.Get(), child.Put()),
              expected);
    return child;
  }
  // The rows after the block's own top-level row (ID 0).
  std::string MemberRows() const {
    const std::string rows = StructureRows();
    // Everything up to and including the first ";" is the block's own row, and it is dropped.
    return rows.substr(rows.find(';') + 1);
  }

  tf::ComPtr<ITFBlock2> block_;
  tf::ComPtr<ITFInterface2> root_;
};

TEST_F(BlockInterfaceTest, EachAppendWritesEveryColumnOfItsMemberRow) {
  tf::Variant none;
  tf::ComPtr<ITFInterface2> child;
  const struct {
    const char* label;
    std::function<HRESULT()> append;
    std::string row;  // from Level on
  } cases[] = {
      {"AddTerminal",
       [&] { return root_->AddTerminal(Text("a").Get(), 2, 16, 16, TYPE_INT, Text("PN1").Get(), *none.Get()); },
       "2|a|5|NULL|16|16|0|NULL|PN1|3|2|0.0|0.0|1"},
      {"AddTerminal without a name or a connection",
       [&] { return root_->AddTerminal(Text("").Get(), 3, 0, 1, TYPE_BOOL, nullptr, *none.Get()); },
       "3|NULL|1|NULL|1|0|0|NULL|NULL|3|2|0.0|0.0|1"},
      {"AddTerminal of a data type above 255: its low 8 bits",
       [&] {
         return root_->AddTerminal(Text("c").Get(), 2, 0, 8, static_cast<DataTypeConstants>(0x1234), nullptr,
                                   *none.Get());
       },
       "2|c|52|NULL|8|0|0|NULL|NULL|3|2|0.0|0.0|1"},
      {"AddBlock", [&] { return root_->AddBlock(Text("call").Get(), 2, 32, 64, Text("FB5").Get(), *none.Get()); },
       "2|call|32|FB5|64|32|0|NULL|---|3|2|0.0|0.0|1"},
      {"AddBlock without a type name",
       [&] { return root_->AddBlock(Text("call2").Get(), 2, 0, 8, Text("").Get(), *none.Get()); },
       "2|call2|32|NULL|8|0|0|NULL|---|3|2|0.0|0.0|1"},
      {"AddStruct",
       [&] {
         return root_->AddStruct(Text("s").Get(), 4, 8, 32, Text("UDT1").Get(), Text("PN2").Get(), *none.Get(),
                                 child.Put());
       },
       "4|s|32|UDT1|32|8|0|NULL|PN2|3|2|0.0|0.0|1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(c.append(), S_OK);
    const std::string rows = MemberRows();
    // The search starts at size - 2 to step past the final ";". It finds the separator before the
    // last row, and the next line then drops that row's ID.
    const std::string last = rows.substr(rows.rfind(';', rows.size() - 2) + 1);
    // An empty name, a null connection and an empty type name are stored as NULL. A data type
    // above 255 keeps its low 8 bits: 0x1234 becomes 0x34, which is 52. AddBlock and AddStruct
    // write Data Type 32, and AddBlock writes "---" as its address.
    EXPECT_EQ(last.substr(last.find('|') + 1), c.row + ";");
  }
  EXPECT_TRUE(child);
}

TEST_F(BlockInterfaceTest, AppendsGoToTheEndOfTheTableAboveEveryIdAndTheRowCount) {
  tf::ComPtr<ITFInterface2> child = Struct(root_.Get(), "s", 2);
  ASSERT_TRUE(child);
  struct Case {
    std::string label;
    std::string gap;  // an ID deleted from the rows 1..11 another tool wrote
    LONG expected;
  };
  const std::vector<Case> cases = {
      {"10 rows with IDs 1 to 10", "11", 11},
      {"10 rows with a gap at 6", "6", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Empties the whole table, the block's own row included, so only the hand-written rows are
    // left.
    ASSERT_EQ(Raw("DELETE FROM [Structure PLC1]"), "");
    RawMembers(1, 11);
    // In the first case the rows keep IDs 1 to 10, so the new ID is 10 + 1 = 11. In the second, ID
    // 6 is removed and the largest ID is still 11, so the new row gets 12 even though only 10 rows
    // exist.
    ASSERT_EQ(Raw("DELETE FROM [Structure PLC1] WHERE ID = " + c.gap), "");
    // Whatever container and level it is called with.
    ASSERT_EQ(Terminal(child.Get(), "late", 7), S_OK);
    EXPECT_EQ(Raw("SELECT ID, Level FROM [Structure PLC1] WHERE [Symbol Name] = 'late'"),
              std::to_string(c.expected) + "|7;");
  }
}

TEST_F(BlockInterfaceTest, DimensionsAreWrittenAsBoundsRowsCountedFromOne) {
  // Only the high bound 7 at [0][1] is set, and the low bound keeps the zero a new array starts
  // with. The variant holds the address of referenced, so referenced must live until the call.
  tf::SafeArray by_reference_array = tf::SafeArray::Create2D(VT_I4, 0, 1, 0, 2);
  {
    LONG at[2] = {0, 1};
    LONG high = 7;
    SafeArrayPutElement(by_reference_array.Get(), at, &high);
  }
  SAFEARRAY* referenced = by_reference_array.Get();
  tf::Variant array_by_reference;
  V_VT(array_by_reference.Put()) = VT_BYREF | VT_ARRAY | VT_I4;
  V_ARRAYREF(array_by_reference.Get()) = &referenced;
  tf::Variant held = DimensionsVariant({{2, 5}});
  tf::Variant variant_by_reference;
  V_VT(variant_by_reference.Put()) = VT_BYREF | VT_VARIANT;
  // The outer variant points at held, which in turn holds a one-pair array (2, 5).
  V_VARIANTREF(variant_by_reference.Get()) = held.Get();
  std::vector<std::pair<LONG, LONG>> many(255, {0, 1});

  struct Case {
    std::string label;
    tf::Variant dimensions;
    std::string array_dims;
    std::string bounds;  // Dimension|Low|High, ";"-terminated
  };
  std::vector<Case> cases;
  cases.push_back({"two dimensions", DimensionsVariant({{0, 9}, {1, 3}}), "2", "1|0|9;2|1|3;"});
  cases.push_back({"empty", tf::Variant(), "0", ""});
  cases.push_back({"left out", Missing(), "0", ""});
  cases.push_back({"array by reference", tf::Variant(array_by_reference), "1", "1|0|7;"});
  cases.push_back({"variant by reference", tf::Variant(variant_by_reference), "1", "1|2|5;"});
  cases.push_back({"other lower bounds", DimensionsVariant({{4, 6}, {-3, 3}}, 1, 5), "2", "1|4|6;2|-3|3;"});
  // Bounds are stored in 16 bits: -40000 + 65536 = 25536, and 40000 - 65536 = -25536.
  cases.push_back({"bounds beyond 16 bits", DimensionsVariant({{-40000, 40000}}), "1", "1|25536|-25536;"});
  cases.push_back({"no rows", DimensionsVariant({}), "0", ""});
  cases.push_back({"255 dimensions", DimensionsVariant(many), "255", ""});
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removes the previous case's member and leaves the block's own row.
    ASSERT_EQ(Raw("DELETE FROM [Structure PLC1] WHERE Level > 1"), "");
    ASSERT_EQ(Terminal(root_.Get(), "m", 2, *c.dimensions.Get()), S_OK);
    const std::string id = Raw("SELECT ID FROM [Structure PLC1] WHERE Level = 2");
    EXPECT_EQ(Raw("SELECT [Array Dims] FROM [Structure PLC1] WHERE Level = 2"), c.array_dims + ";");
    if (c.label != "255 dimensions") {
      // The ID comes back with a trailing ";", which is cut off before it goes into the query.
      EXPECT_EQ(Raw("SELECT Dimension, [Low Bound], [High Bound] FROM [Bounds PLC1] WHERE ID = " +
                    id.substr(0, id.size() - 1) + " ORDER BY Dimension"),
                c.bounds);
    } else {
      // The count is over the whole Bounds table, so it also needs no bounds rows left over from
      // earlier cases.
      EXPECT_EQ(Raw("SELECT COUNT(*), MAX(Dimension) FROM [Bounds PLC1]"), "255|255;");
    }
  }
}

// Shapes that are refused: more than 255 dimensions, any rank other than two, rows not of two
// elements, elements that are not 32-bit integers, and non-array values. Null, an error other than
// the left-out marker, a null array, and a variant type that disagrees with the array are refused
// too. All three appends must refuse each case.
TEST_F(BlockInterfaceTest, WhatIsNoDimensionsArgumentOrNoMemberLevelIsRefusedBeforeAnythingIsWritten) {
  std::vector<std::pair<std::string, tf::Variant>> cases;
  cases.emplace_back("256 dimensions", DimensionsVariant(std::vector<std::pair<LONG, LONG>>(256, {0, 1})));
  cases.emplace_back("one-dimensional", tf::Variant(tf::SafeArray::CreateVector(VT_I4, 0, 2)));
  {
    SAFEARRAYBOUND cube[3] = {{1, 0}, {2, 0}, {1, 0}};
    cases.emplace_back("three-dimensional", tf::Variant(tf::SafeArray::Adopt(SafeArrayCreate(VT_I4, 3, cube))));
  }
  cases.emplace_back("three per row", tf::Variant(tf::SafeArray::Create2D(VT_I4, 0, 1, 0, 3)));
  cases.emplace_back("one per row", tf::Variant(tf::SafeArray::Create2D(VT_I4, 0, 1, 0, 1)));
  cases.emplace_back("16-bit integers", tf::Variant(tf::SafeArray::Create2D(VT_I2, 0, 1, 0, 2)));
  cases.emplace_back("variants", tf::Variant(tf::SafeArray::Create2D(VT_VARIANT, 0, 1, 0, 2)));
  cases.emplace_back("a number", tf::Variant(LONG{3}));
  cases.emplace_back("a text", TextVariant("0,9"));
  {
    tf::Variant null;
    V_VT(null.Put()) = VT_NULL;
    cases.emplace_back("null", std::move(null));
    tf::Variant error;
    V_VT(error.Put()) = VT_ERROR;
    V_ERROR(error.Get()) = E_FAIL;
    cases.emplace_back("another error", std::move(error));
    tf::Variant no_array;
    V_VT(no_array.Put()) = VT_ARRAY | VT_I4;
    cases.emplace_back("a null array", std::move(no_array));
    // The variant says 32-bit integers, the array holds 16-bit ones.
    tf::Variant mismatch;
    V_VT(mismatch.Put()) = VT_ARRAY | VT_I4;
    // Detach hands the raw array pointer to the variant's array field, while the variant's own
    // type still says 32-bit integers.
    V_ARRAY(mismatch.Get()) = tf::SafeArray::Create2D(VT_I2, 0, 1, 0, 2).Detach();
    cases.emplace_back("an array of another element type", std::move(mismatch));
  }
  const std::string before = StructureRows();
  for (const auto& [label, dimensions] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(Terminal(root_.Get(), "m", 2, *dimensions.Get()), E_INVALIDARG);
    EXPECT_EQ(root_->AddBlock(Text("b").Get(), 2, 0, 8, Text("FB1").Get(), *dimensions.Get()), E_INVALIDARG);
    tf::ComPtr<ITFInterface2> child;
    EXPECT_EQ(
        root_->AddStruct(Text("s").Get(), 2, 0, 8, Text("T").Get(), Text("").Get(), *dimensions.Get(), child.Put()),
        E_INVALIDARG);
    EXPECT_FALSE(child);
  }
  // Level 2 is the lowest a member may have. Levels 1, 0 and -5 are refused, and no child is
  // handed out.
  for (const LONG level : {1, 0, -5}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(Terminal(root_.Get(), "m", level), E_INVALIDARG);
    EXPECT_FALSE(Struct(root_.Get(), "s", level, 0, E_INVALIDARG));
  }
  EXPECT_EQ(StructureRows(), before);
  EXPECT_EQ(BoundsRows(), "");
}

TEST_F(BlockInterfaceTest, TextsLongerThanTheirColumnAreADatabaseErrorWithNothingWritten) {
  const std::string before = StructureRows();
  tf::Variant dims = DimensionsVariant({{0, 9}});
  // A 256-character name, a 101-character connection and a 256-character type name each fail in
  // the database. Their bounds rows are not written either.
  EXPECT_EQ(Terminal(root_.Get(), std::string(256, 'n'), 2, *dims.Get()), E_DATABASEERROR);
  EXPECT_EQ(root_->AddTerminal(Text("m").Get(), 2, 0, 16, TYPE_INT, Text(std::string(101, 'c')).Get(), *dims.Get()),
            E_DATABASEERROR);
  tf::ComPtr<ITFInterface2> child;
  EXPECT_EQ(root_->AddStruct(Text("s").Get(), 2, 0, 8, Text(std::string(256, 't')).Get(), Text("").Get(), *dims.Get(),
                             child.Put()),
            E_DATABASEERROR);
  EXPECT_FALSE(child);
  EXPECT_EQ(StructureRows(), before);
  EXPECT_EQ(BoundsRows(), "");
  // The container goes on working.
  EXPECT_EQ(Terminal(root_.Get(), std::string(255, 'n'), 2, *dims.Get()), S_OK);
}

TEST_F(BlockInterfaceTest, AddStructMakesAChildContainerOfTheSameBlock) {
  tf::ComPtr<ITFInterface2> parent;
  // The root has no parent, yet get_Parent succeeds and hands back null.
  EXPECT_EQ(root_->get_Parent(parent.Put()), S_OK);
  EXPECT_FALSE(parent);
  tf::ComPtr<ITFInterface2> child = Struct(root_.Get(), "s", 2);
  ASSERT_TRUE(child);
  tf::ComPtr<ITFInterface2> grandchild = Struct(child.Get(), "t", 3);
  ASSERT_TRUE(grandchild);
  ASSERT_EQ(grandchild->get_Parent(parent.Put()), S_OK);
  EXPECT_EQ(parent.Get(), child.Get());
  ASSERT_EQ(child->get_Parent(parent.Put()), S_OK);
  EXPECT_EQ(parent.Get(), root_.Get());
  for (ITFInterface2* container : {root_.Get(), child.Get(), grandchild.Get()}) {
    tf::ComPtr<ITFBlock2> block;
    ASSERT_EQ(container->get_Block(block.Put()), S_OK);
    // Every container in the chain returns the very object the test holds for the block.
    EXPECT_EQ(block.Get(), block_.Get());
  }
  // The same root every time.
  EXPECT_EQ(InterfaceOf(block_.Get()).Get(), root_.Get());
  // A valid child outlives the client's hold on the root and the block.
  root_.Reset();
  block_.Reset();
  // Releasing the root and the block does not cut off the grandchild. Its parent chain and its
  // appends still work.
  ASSERT_EQ(grandchild->get_Parent(parent.Put()), S_OK);
  EXPECT_EQ(parent.Get(), child.Get());
  EXPECT_EQ(Terminal(grandchild.Get(), "u", 4), S_OK);
}

TEST_F(BlockInterfaceTest, AChildContainerLivesWhileHeldAndKeepsItsParentsUsable) {
  const std::int32_t with_block = ModuleObjectCount();
  // Released at once: no object is left of them.
  for (const char* name : {"a", "b", "c"}) EXPECT_TRUE(Struct(root_.Get(), name, 2));
  EXPECT_EQ(ModuleObjectCount(), with_block);

  tf::ComPtr<ITFInterface2> grandchild;
  ITFInterface2* made_child = nullptr;
  {
    tf::ComPtr<ITFInterface2> child = Struct(root_.Get(), "s", 2);
    ASSERT_TRUE(child);
    made_child = child.Get();
    grandchild = Struct(child.Get(), "t", 3);
    ASSERT_TRUE(grandchild);
  }
  // The client holds only the grandchild: its parent is the container made
  // for "s", and appends through it still go to the block.
  EXPECT_EQ(ModuleObjectCount(), with_block + 2);
  tf::ComPtr<ITFInterface2> parent;
  ASSERT_EQ(grandchild->get_Parent(parent.Put()), S_OK);
  EXPECT_EQ(parent.Get(), made_child);
  EXPECT_EQ(Terminal(parent.Get(), "u", 3), S_OK);
  tf::ComPtr<ITFInterface2> root;
  ASSERT_EQ(parent->get_Parent(root.Put()), S_OK);
  EXPECT_EQ(root.Get(), root_.Get());
  EXPECT_NE(MemberRows().find("u"), std::string::npos);

  parent.Reset();
  grandchild.Reset();
  root.Reset();
  // Once the grandchild and the references taken from it are released, the child made for "s" goes
  // too.
  EXPECT_EQ(ModuleObjectCount(), with_block);
}

TEST_F(BlockInterfaceTest, TimeStampIsNotProvidedAndInsertSymbolNeedsItsArrays) {
  DATE stamp = 5;
  // The out value is zeroed even though the call is not provided.
  EXPECT_EQ(root_->get_TimeStamp(&stamp), E_NOTIMPL);
  EXPECT_EQ(stamp, 0.0);
  EXPECT_EQ(root_->put_TimeStamp(kBlockDate), E_NOTIMPL);
  tf::Variant errors;
  tf::Variant none;
  // Empty arrays are refused and the errors variant is left VT_EMPTY. A null errors pointer gives
  // E_POINTER instead.
  EXPECT_EQ(root_->InsertSymbol(Text("PLC1\\Tank\\x").Get(), *none.Get(), *none.Get(), errors.Put()), E_INVALIDARG);
  EXPECT_EQ(errors->vt, VT_EMPTY);
  EXPECT_EQ(root_->InsertSymbol(Text("PLC1\\Tank\\x").Get(), *none.Get(), *none.Get(), nullptr), E_POINTER);
}

TEST_F(BlockInterfaceTest, EveryContainerOfADeletedBlockFailsAndReachesNothing) {
  // "r" is added after "s" but at an earlier offset. It is held as early, so a container from each
  // kind of position is tested once the block is gone.
  tf::ComPtr<ITFInterface2> child = Struct(root_.Get(), "s", 2, 16);
  tf::ComPtr<ITFInterface2> early = Struct(root_.Get(), "r", 2, 0);
  tf::ComPtr<ITFInterface2> grandchild = Struct(child.Get(), "t", 3);
  ASSERT_TRUE(child && early && grandchild);
  ASSERT_EQ(block_->Delete(), S_OK);
  const std::string after_delete = StructureRows();
  // The block and its root go first; what the client holds below lives on.
  block_.Reset();
  root_.Reset();
  child.Reset();
  for (ITFInterface2* container : {early.Get(), grandchild.Get()}) {
    tf::ComPtr<ITFBlock2> block;
    EXPECT_EQ(container->get_Block(block.Put()), E_FAIL);
    EXPECT_FALSE(block);
    tf::ComPtr<ITFInterface2> parent;
    EXPECT_EQ(container->get_Parent(parent.Put()), E_FAIL);
    EXPECT_FALSE(parent);
    EXPECT_EQ(Terminal(container, "x", 3), E_FAIL);
    EXPECT_EQ(container->AddBlock(Text("x").Get(), 3, 0, 8, Text("FB1").Get(), *tf::Variant().Get()), E_FAIL);
    EXPECT_FALSE(Struct(container, "x", 3, 0, E_FAIL));
    tf::Variant errors;
    EXPECT_EQ(
        container->InsertSymbol(Text("PLC1\\Tank\\x").Get(), *tf::Variant().Get(), *tf::Variant().Get(), errors.Put()),
        E_FAIL);
  }
  // None of the failed calls on the detached containers changes the Structure table.
  EXPECT_EQ(StructureRows(), after_delete);
}

}  // namespace
}  // namespace tfs::engineering_test
