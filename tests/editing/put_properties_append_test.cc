// PutProperties on a member that a block's interface appended: its bounds
// keep the numbering of the append, so the member keeps exactly its Array
// Dims Bounds rows and its Lookup Table entries.
#include <gtest/gtest.h>

#include <string>

#include "tests/editing/bulk_properties_calls.h"
#include "tests/engineering/block_fixture.h"
#include "tfserver/update.h"

namespace tfs::engineering_test {
namespace {

class PutPropertiesAppendTest : public BlockTest {
 protected:
  std::string Entries() const { return Raw("SELECT ElementName, AbsoluteAddress FROM [Lookup Table] ORDER BY 1"); }
};

TEST_F(PutPropertiesAppendTest, AnAppendedArrayKeepsItsBoundsRowsAndLookupEntries) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 64);
  ASSERT_TRUE(block);
  tf::ComPtr<ITFInterface2> root = InterfaceOf(block.Get());
  ASSERT_EQ(root->AddTerminal(Text("arr").Get(), 2, 0, 16, TYPE_INT, Text("PN1").Get(),
                              *DimensionsVariant({{0, 9}, {1, 3}}).Get()),
            S_OK);
  ASSERT_EQ(Raw("INSERT INTO [Tag List PLC1] ([Symbol Name], [Data Type], [Block Type], Address, Access, Visible) "
                "VALUES ('Tank', 25, 'DB1', 'DB1', 3, 2)"),
            "");
  tf::ComPtr<IUpdate2> update;
  ASSERT_EQ(server_.As(update), S_OK);
  ASSERT_EQ(update->CreateLookUpTable(), S_OK);
  const std::string entries = Entries();
  ASSERT_NE(entries.find("arr"), std::string::npos) << entries;
  const std::string bounds = BoundsRows();
  std::string id = Raw("SELECT ID FROM [Structure PLC1] WHERE [Symbol Name] = 'arr'");
  id.pop_back();
  ASSERT_EQ(bounds, id + "|1|0|9;" + id + "|2|1|3;");

  // The same bounds again, from arrays of lower bound 0 and of lower bound 1.
  for (const LONG lower : {0, 1}) {
    SCOPED_TRACE(lower);
    const bulk_test::PutAnswer answer =
        bulk_test::Put(update.Get(), "PLC1/Tank/arr", 1,
                       {{5005, bulk_test::IdArray({0, 1}, lower)}, {5006, bulk_test::IdArray({9, 3}, lower)}});
    ASSERT_EQ(answer.status, S_OK) << LastFailure();
    EXPECT_EQ(Raw("SELECT [Array Dims] FROM [Structure PLC1] WHERE [Symbol Name] = 'arr'"), "2;");
    EXPECT_EQ(BoundsRows(), bounds);
    ASSERT_EQ(update->CreateLookUpTable(), S_OK);
    EXPECT_EQ(Entries(), entries);
  }
}

}  // namespace
}  // namespace tfs::engineering_test
