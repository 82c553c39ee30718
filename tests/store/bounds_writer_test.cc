// Writing an array member's bounds: added for a member without Bounds rows,
// edited or added dimension by dimension for one with them.
#include "store/bounds_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/store/resource_tables.h"
#include "tfplatform/dao/dao_error.h"

namespace tfs::store {
namespace {

// One call's input and the Bounds rows the member should have afterwards. All cases share one
// table, so each case sees the earlier cases' writes.
struct BoundsCase {
  const char* label;
  LONG member;
  std::vector<LONG> low;
  std::vector<LONG> high;
  const char* expected;  // the member's Bounds rows: Dimension|Low Bound|High Bound
};

class BoundsWriterTest : public ResourceTablesTest {
 protected:
  void SetUp() override {
    ResourceTablesTest::SetUp();
    // Members 0 to 6; 0, 3 and 6 with two dimensions, (0, ID) each.
    AddMembers(0, 6, 3);
  }

  std::string BoundsOf(LONG member) {
    return Raw("SELECT Dimension, [Low Bound], [High Bound] FROM [Bounds P] WHERE ID = " + std::to_string(member) +
               " ORDER BY Dimension");
  }
};

// The number of dimensions comes from the low list. Each bound keeps its low 16 bits, so 40000 is
// stored as 40000 - 65536 = -25536, -70000 as -4464 and 65536 as 0. An existing dimension the
// lists do not reach is left as it was.
TEST_F(BoundsWriterTest, DimensionsAreNumberedFromOneAlongTheLists) {
  const BoundsCase cases[] = {
      {"a member without bounds", 2, {0, 1}, {9, 3}, "1|0|9;2|1|3;"},
      {"the first member, ID 0", 0, {-1}, {1}, "1|-1|1;2|0|0;"},
      {"the low 16 bits of each bound", 4, {40000, -70000}, {65535, 65536}, "1|-25536|-1;2|-4464|0;"},
      {"extra high bounds are not used", 5, {1}, {2, 99}, "1|1|2;"},
      {"no dimensions", 1, {}, {}, ""},
      {"a member with bounds: its dimensions edited, a third added",
       3,
       {5, 6, 7},
       {15, 16, 17},
       "1|5|15;2|6|16;3|7|17;"},
      {"a member with bounds: the first edited, the second kept", 6, {-2}, {2}, "1|-2|2;2|0|6;"},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.label);
    WriteMemberBounds(file_.Db(), "P", c.member, c.low, c.high);
    EXPECT_EQ(BoundsOf(c.member), c.expected);
  }
  // Six rows come from SetUp. Member 2 adds two, member 4 two, member 5 one, and member 3 its
  // third dimension, making 12.
  EXPECT_EQ(Raw("SELECT count(*) FROM [Bounds P]"), "12;");
}

TEST_F(BoundsWriterTest, FewerHighBoundsThanLowBoundsWriteNothing) {
  const std::vector<LONG> low = {1, 2};
  const std::vector<LONG> high = {3};
  EXPECT_THROW(WriteMemberBounds(file_.Db(), "P", 2, low, high), tf::dao::DaoError);
  // The count stays at 6: the throwing call leaves no row behind.
  EXPECT_EQ(Raw("SELECT count(*) FROM [Bounds P]"), "6;");
}

TEST_F(BoundsWriterTest, AMemberTheStructureTableLacksIsRefusedByTheRelation) {
  const std::vector<LONG> low = {1};
  const std::vector<LONG> high = {3};
  EXPECT_THROW(WriteMemberBounds(file_.Db(), "P", 99, low, high), tf::dao::DaoError);
  // Member 99 has no Structure row, and this refusal also leaves the table at 6 rows.
  EXPECT_EQ(Raw("SELECT count(*) FROM [Bounds P]"), "6;");
}

}  // namespace
}  // namespace tfs::store
