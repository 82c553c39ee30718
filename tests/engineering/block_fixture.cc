/*
 * Provides the BlockTest fixture. SetUp adds resource PLC1 through the engineering fixture and
 * takes its blocks collection. Adds, lookups and counts go through that collection, while the row
 * helpers read the PLC1 tables directly with Raw. TearDown releases blocks_ before resource_ and
 * only then runs the base teardown. DimensionsVariant builds the two-dimensional arrays that the
 * append calls take as dimensions.
 */
#include "tests/engineering/block_fixture.h"

#include "tfplatform/com/unique_safearray.h"
#include "tfserver/failure_text.h"

namespace tfs::engineering_test {

tf::Variant DimensionsVariant(const std::vector<std::pair<LONG, LONG>>& pairs, LONG first_lower, LONG pair_lower) {
  // The first dimension has one element per pair, starting at first_lower. The second has two
  // elements, starting at pair_lower.
  tf::SafeArray array = tf::SafeArray::Create2D(VT_I4, first_lower, static_cast<ULONG>(pairs.size()), pair_lower, 2);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Row i gets low at [first_lower + i][pair_lower] and high at [first_lower + i][pair_lower +
    // 1]. For {{0,9},{1,3}} that gives [0][0]=0, [0][1]=9, [1][0]=1 and [1][1]=3. An empty vector
    // gives a first dimension with no elements.
    LONG at[2] = {first_lower + static_cast<LONG>(i), pair_lower};
    LONG low = pairs[i].first;
    LONG high = pairs[i].second;
    SafeArrayPutElement(array.Get(), at, &low);
    at[1] = pair_lower + 1;
    SafeArrayPutElement(array.Get(), at, &high);
  }
  return tf::Variant(std::move(array));
}

void BlockTest::SetUp() {
  EngineeringTest::SetUp();
  resource_ = Added("PLC1");
  ASSERT_TRUE(resource_);
  ASSERT_EQ(resource_->get_Blocks(blocks_.Put()), S_OK);
}

void BlockTest::TearDown() {
  blocks_.Reset();
  resource_.Reset();
  EngineeringTest::TearDown();
}

tf::ComPtr<ITFBlock2> BlockTest::AddBlock(const std::string& type, const std::string& tag, LONG size, HRESULT expected,
                                          DATE date) {
  tf::ComPtr<ITFBlock2> block;
  // The server's last failure text is added to the message, so an unexpected status shows its
  // reason.
  EXPECT_EQ(blocks_->Add(Text(type).Get(), date, Text(tag).Get(), size, block.Put()), expected)
      << type << ": " << LastFailure();
  // A block must be handed out exactly when the expected status is a success.
  EXPECT_EQ(static_cast<bool>(block), SUCCEEDED(expected)) << type;
  return block;
}

tf::ComPtr<ITFInterface2> BlockTest::InterfaceOf(ITFBlock2* block) {
  tf::ComPtr<ITFInterface2> root;
  EXPECT_EQ(block->get_Interface(root.Put()), S_OK);
  return root;
}

HRESULT BlockTest::ItemOf(const VARIANT& key, tf::ComPtr<ITFBlock2>& block) {
  return blocks_->get_Item(key, block.Put());
}

std::string BlockTest::LastFailure() {
  tf::ComPtr<ITFLastFailure> failure;
  // Returns an empty string when there is no server object or it does not offer ITFLastFailure.
  if (!server_ || FAILED(server_.As(failure))) return {};
  return Read(failure.Get(), &ITFLastFailure::get_LastFailureText);
}

long BlockTest::BlockCount() {
  // Starts at -1, so a failed get_Count that leaves the value alone shows as -1.
  LONG count = -1;
  EXPECT_EQ(blocks_->get_Count(&count), S_OK);
  return count;
}

std::string BlockTest::BlockRows() const {
  return Raw("SELECT [Block Type], [Symbol Name], [Time Stamp] FROM [Block PLC1] ORDER BY [Block Type]");
}

std::string BlockTest::StructureRows() const {
  return Raw(
      "SELECT ID, Level, [Symbol Name], [Data Type], [Block Type], Size, Offset, [Array Dims], Address, Connection, "
      "Access, Visible, EUHi, EULo, Updated FROM [Structure PLC1] ORDER BY ID");
}

std::string BlockTest::StructureLevels() const { return Raw("SELECT ID, Level FROM [Structure PLC1] ORDER BY ID"); }

std::string BlockTest::BoundsRows() const {
  return Raw("SELECT ID, Dimension, [Low Bound], [High Bound] FROM [Bounds PLC1] ORDER BY ID, Dimension");
}

void BlockTest::RawMembers(LONG first, LONG last) const {
  // A recursive query counts i from first to last and inserts one Level 2 row per value, named 'm'
  // followed by the number. (1, 11) writes m1 to m11 with IDs 1 to 11.
  ASSERT_EQ(Raw("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) +
                " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(last) +
                ") INSERT INTO [Structure PLC1] (ID, Level, [Symbol Name]) SELECT i, 2, 'm' || i FROM n"),
            "");
}

}  // namespace tfs::engineering_test
