// Finding rows by filter: the filters of the structure-tree search, ends,
// no match, and what a find costs.
#include <gtest/gtest.h>

#include "tests/platform/dao/recordset_test_support.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TestDb;
using testing::Text;

std::string IdOf(Recordset& rs) { return Text(rs, "ID"); }

// Block rows: DB1 at ID 1, DB2 at ID 18, Motor at ID 35 (10 members each,
// m0, m4 and m8 with members x and y).
class StructureFindTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::FillStructure(test_, {"DB1", "DB2", "Motor"}, 10); }
  TestDb test_;
};

TEST_F(StructureFindTest, WalksAStructurePathWithTheSearchFilters) {
  auto rs = test_.Open("SELECT * FROM [Structure P] ORDER BY ID ASC");
  // DB2\m4\y, as the structure-tree search walks it.
  ASSERT_TRUE(rs->FindFirst("[Level] = 1 AND [Symbol Name] = 'db2'"));
  const std::string start = IdOf(*rs);
  EXPECT_EQ(start, "18");
  ASSERT_TRUE(rs->FindNext("[Level] = 1"));
  const int end = std::stoi(IdOf(*rs));
  EXPECT_EQ(end, 35);
  ASSERT_TRUE(rs->FindPrevious("[ID] = " + start));

  ASSERT_TRUE(rs->FindNext("[Level] = 2 AND [Symbol Name] = 'M4'"));
  const std::string member = IdOf(*rs);
  EXPECT_LT(std::stoi(member), end);
  ASSERT_TRUE(rs->FindNext("[Level] <= 2"));
  const int member_end = std::stoi(IdOf(*rs));
  EXPECT_EQ(Text(*rs, "Symbol Name"), "m5");
  ASSERT_TRUE(rs->FindPrevious("[ID] = " + member));

  ASSERT_TRUE(rs->FindNext("[Level] = 3 AND [Symbol Name] = 'y'"));
  EXPECT_LT(std::stoi(IdOf(*rs)), member_end);
  EXPECT_EQ(std::stoi(IdOf(*rs)), std::stoi(member) + 2);
}

TEST_F(StructureFindTest, AFindThatMatchesNothingLeavesTheCurrentRow) {
  auto rs = test_.Open("[Structure P]");
  ASSERT_TRUE(rs->FindFirst("[Level] = 1 AND [Symbol Name] = 'Motor'"));
  // The last block: no level-1 row follows, the set stays on Motor.
  EXPECT_FALSE(rs->FindNext("[Level] = 1"));
  EXPECT_FALSE(rs->IsEOF());
  EXPECT_EQ(Text(*rs, "Symbol Name"), "Motor");
  EXPECT_FALSE(rs->FindPrevious("[Symbol Name] = 'nothing'"));
  EXPECT_EQ(Text(*rs, "Symbol Name"), "Motor");
  EXPECT_FALSE(rs->FindFirst("[Level] = 9"));
  EXPECT_FALSE(rs->FindLast("[Level] = 9"));
  EXPECT_EQ(Text(*rs, "Symbol Name"), "Motor");
  // From the ends: still at the end after a failed find.
  rs->MoveLast();
  rs->MoveNext();
  EXPECT_FALSE(rs->FindNext("[Level] = 1"));
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_FALSE(rs->FindPrevious("[Level] = 9"));
  EXPECT_TRUE(rs->IsEOF());
}

TEST_F(StructureFindTest, FindsFromTheEndsSearchTheWholeSet) {
  auto rs = test_.Open("[Structure P]");
  rs->MovePrevious();
  ASSERT_TRUE(rs->IsBOF());
  ASSERT_TRUE(rs->FindNext("[Level] = 1"));
  EXPECT_EQ(IdOf(*rs), "1");
  rs->MoveLast();
  rs->MoveNext();
  ASSERT_TRUE(rs->IsEOF());
  ASSERT_TRUE(rs->FindPrevious("[Level] = 1"));
  EXPECT_EQ(IdOf(*rs), "35");
  ASSERT_TRUE(rs->FindLast("[Symbol Name] = 'x'"));
  EXPECT_EQ(Text(*rs, "Level"), "3");
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "Symbol Name"), "y");
}

TEST_F(StructureFindTest, FiltersWithQuotesAndCharactersByCode) {
  test_.Sql("INSERT INTO \"Structure P\" (ID, Level, \"Symbol Name\") VALUES (100, 2, 'O''Neil|x')");
  auto rs = test_.Open("[Structure P]");
  ASSERT_TRUE(rs->FindFirst("[Symbol Name] = 'O''Neil' + CHR(124) + 'x'"));
  EXPECT_EQ(IdOf(*rs), "100");
  ASSERT_TRUE(rs->FindFirst("Level = 2 and [Symbol Name]= 'M9' AND ([Data Type] = 32 OR [Data Type] = 1)"));
}

TEST_F(StructureFindTest, BadFiltersRaiseAndLeaveThePosition) {
  auto rs = test_.Open("[Structure P]");
  rs->MoveNext();
  EXPECT_EQ(ErrorOf([&] { rs->FindNext("[Nothing] = 1"); }), 3070);
  EXPECT_EQ(ErrorOf([&] { rs->FindNext("[Level] = = 1"); }), 3077);
  EXPECT_EQ(ErrorOf([&] { rs->FindNext("[Level] LIKE 'x'"); }), 3077);
  EXPECT_EQ(IdOf(*rs), "2");
}

TEST(RecordsetFindTest, FindsOnlyRowsOfTheSet) {
  TestDb test;
  testing::FillItems(test, 20);
  auto rs = test.Open("SELECT * FROM Items WHERE A <> 3");
  EXPECT_FALSE(rs->FindFirst("[K] = 3"));
  ASSERT_TRUE(rs->FindFirst("[K] = 4"));
  EXPECT_EQ(Text(*rs, "A"), "4");
}

// The work SQLite does for the searches and the moves between them, on a
// table of `blocks` trees of 40 members each.
std::int64_t SearchSteps(int blocks) {
  TestDb test;
  std::vector<std::string> names;
  for (int i = 0; i < blocks; ++i) names.push_back(std::string("B").append(std::to_string(i)));
  testing::FillStructure(test, names, 40);
  auto rs = test.Open("SELECT * FROM [Structure P] ORDER BY ID ASC");
  testing::StepCounter counter(test.db->Handle());
  EXPECT_TRUE(rs->FindFirst("[Level] = 1 AND [Symbol Name] = 'B7'"));
  const std::string start = IdOf(*rs);
  EXPECT_TRUE(rs->FindNext("[Level] = 1"));
  EXPECT_TRUE(rs->FindPrevious("[ID] = " + start));
  EXPECT_TRUE(rs->FindNext("[Level] = 2 AND [Symbol Name] = 'm33'"));
  const std::string member = IdOf(*rs);
  EXPECT_TRUE(rs->FindNext("[Level] <= 2"));
  EXPECT_TRUE(rs->FindPrevious("[ID] = " + member));
  rs->MoveNext();
  rs->MovePrevious();
  EXPECT_EQ(IdOf(*rs), member);
  // A write elsewhere in the table: the next moves seek from the current row.
  test.Sql("UPDATE \"Structure P\" SET Offset = 0 WHERE ID = 1");
  rs->MoveNext();
  rs->MovePrevious();
  EXPECT_EQ(IdOf(*rs), member);
  return counter.Steps();
}

TEST(RecordsetFindTest, FindsAndMovesDoNotCostInProportionToTheTable) {
  const std::int64_t small = SearchSteps(10);
  const std::int64_t large = SearchSteps(300);
  EXPECT_LE(large, small * 2) << "small " << small << ", large " << large;
}

}  // namespace
}  // namespace tf::dao
