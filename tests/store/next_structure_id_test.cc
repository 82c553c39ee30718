#include "store/next_structure_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "store/structure_record_set.h"
#include "tests/store/temp_tag_file.h"

namespace tfs {

namespace {

struct IdCase {
  std::vector<LONG> ids;  // the rows' IDs, ascending
  LONG expected;          // the larger of the count plus one and the last ID plus one
};

class NextStructureIdTest : public testing::TestWithParam<IdCase> {};

// Whatever the IDs (gaps left by deletions, a block row at 0, IDs at or
// below 0 as a shift leaves them halfway), the rule's answer, and the set
// stands past its end.
TEST_P(NextStructureIdTest, TakesTheLargerOfTheCountAndTheLastIdPlusOne) {
  const IdCase& c = GetParam();
  TempTagFile file;
  CStructureRecordSet rows(&file.Db());
  ASSERT_EQ(rows.CreateTable("Structure P"), S_OK);
  rows.Open("[Structure P]");
  for (const LONG id : c.ids) {
    rows.AddNew();
    rows.m_ID = id;
    rows.m_Level = 2;
    rows.SetFieldDirty(&store::StructureRow::m_ID);
    rows.SetFieldNull(&store::StructureRow::m_ID, false);
    rows.Update();
  }
  const LONG rule = c.ids.empty() ? 7 : std::max<LONG>(static_cast<LONG>(c.ids.size()) + 1, c.ids.back() + 1);
  ASSERT_EQ(rule, c.expected) << "the case itself";
  EXPECT_EQ(NextStructureId(rows, 7), c.expected);
  EXPECT_TRUE(rows.IsEOF());
}

INSTANTIATE_TEST_SUITE_P(Tables, NextStructureIdTest,
                         testing::Values(IdCase{{}, 7}, IdCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11},
                                         IdCase{{0, 2, 3}, 4}, IdCase{{0, 1, 2}, 4}, IdCase{{0, 5}, 6},
                                         IdCase{{-1, 0, 3, 4}, 5}, IdCase{{-5, -4, 0, 1, 2}, 6}, IdCase{{2, 3, 4}, 5},
                                         IdCase{{-2}, 2}, IdCase{{-3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 14},
                                         IdCase{{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, 13}));

}  // namespace

}  // namespace tfs
