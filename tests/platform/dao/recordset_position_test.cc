// Counts, absolute positions, bookmarks, Requery and fields.
#include <gtest/gtest.h>

#include "tests/platform/dao/recordset_test_support.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TestDb;
using testing::Text;

TEST(RecordsetPositionTest, FilteredCountsTheRowsVisitedAsTheOldEngineDid) {
  TestDb test;
  // The set opens on K = 1, so the count is 1. Two moves reach K = 2 and then K = 4 (3 has A = 3),
  // giving 3. Stepping back does not lower the count.
  testing::FillItems(test, 20);  // A = K % 7, null for K % 5 == 0
  auto rs = test.Open("SELECT * FROM Items WHERE A <> 3");
  EXPECT_EQ(rs->RecordCount(), 1);
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_EQ(rs->RecordCount(), 3);
  rs->MovePrevious();
  EXPECT_EQ(rs->RecordCount(), 3);
  ASSERT_TRUE(rs->FindNext("K = 12"));
  EXPECT_EQ(rs->RecordCount(), 9);  // 1 2 4 6 7 8 9 11 12
  rs->MoveLast();
  // After MoveLast every row is counted: 20 minus K = 3, 10, 17 (A = 3) and 5, 15, 20 (A null)
  // gives 14.
  EXPECT_EQ(rs->RecordCount(), 14);

  auto one = test.Open("SELECT * FROM Items WHERE K = 5", dbForwardOnly);
  EXPECT_EQ(one->RecordCount(), 1);
  auto none = test.Open("SELECT * FROM Items WHERE K = 500", dbForwardOnly);
  EXPECT_EQ(none->RecordCount(), 0);

  auto walked = test.Open("SELECT * FROM Items WHERE A <> 3", dbForwardOnly);
  while (!walked->IsEOF()) walked->MoveNext();
  EXPECT_EQ(walked->RecordCount(), 14);
}

TEST(RecordsetPositionTest, AbsolutePositionsCountFromZeroInTheSetsOrder) {
  TestDb test;
  testing::FillItems(test, 30);
  auto rs = test.Open("SELECT * FROM Items WHERE A <> 3 ORDER BY K DESC");
  EXPECT_EQ(rs->AbsolutePosition(), 0);
  EXPECT_EQ(Text(*rs, "K"), "29");
  rs->SetAbsolutePosition(5);
  // A <> 3 also drops rows where A is null, and those are absent from the set too.
  EXPECT_EQ(Text(*rs, "K"), "22");  // 29 28 27 26 23 22: 24 and 25 are not in the set
  EXPECT_EQ(rs->AbsolutePosition(), 5);
  rs->MoveNext();
  EXPECT_EQ(rs->AbsolutePosition(), 6);
  ASSERT_TRUE(rs->FindFirst("K = 1"));
  // The set drops 3, 5, 10, 15, 17, 20, 24, 25 and 30, leaving 21 rows. K = 1 is the last, at
  // position 20, so 21 is out of range.
  EXPECT_EQ(rs->AbsolutePosition(), 20);
  EXPECT_EQ(ErrorOf([&] { rs->SetAbsolutePosition(21); }), 3001);
  EXPECT_EQ(ErrorOf([&] { rs->SetAbsolutePosition(-1); }), 3001);
  EXPECT_EQ(Text(*rs, "K"), "1");
  rs->MoveNext();
  // At EOF there is no position, and AbsolutePosition gives -1.
  EXPECT_EQ(rs->AbsolutePosition(), -1);
}

TEST(RecordsetPositionTest, BookmarksFindTheirRowsAgain) {
  TestDb test;
  testing::FillItems(test, 10);
  auto rs = test.Open("SELECT * FROM Items WHERE K > 2");
  ASSERT_TRUE(rs->FindFirst("K = 6"));
  const Bookmark six = rs->GetBookmark();
  rs->MoveLast();
  rs->SetBookmark(six);
  EXPECT_EQ(Text(*rs, "K"), "6");
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "K"), "7");

  const Bookmark seven = rs->GetBookmark();
  test.Sql("DELETE FROM Items WHERE K = 7");
  // A bookmark of a deleted row raises 3159. So does a bookmark of a row outside the set, such as
  // K = 1 from a set on all of Items.
  EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(seven); }), 3159);
  auto all = test.Open("Items");
  const Bookmark one = all->GetBookmark();
  EXPECT_EQ(ErrorOf([&] { rs->SetBookmark(one); }), 3159);  // not a row of the set
  rs->MoveLast();
  rs->MoveNext();
  // At EOF, GetBookmark and LastModified raise 3021, with no row written through this set.
  EXPECT_EQ(ErrorOf([&] { rs->GetBookmark(); }), 3021);
  EXPECT_EQ(ErrorOf([&] {
              Bookmark unused = rs->LastModified();
              (void)unused;
            }),
            3021);
}

TEST(RecordsetPositionTest, RequeryReadsTheSetAnewFromItsFirstRow) {
  TestDb test;
  testing::FillItems(test, 5);
  auto rs = test.Open("SELECT * FROM Items WHERE K > 2 ORDER BY K DESC");
  rs->MoveLast();
  EXPECT_EQ(rs->RecordCount(), 3);
  test.Sql("INSERT INTO Items (K) VALUES (0), (50)");
  // After MoveLast the count was 3 (5, 4, 3). Requery starts again at the first row in K DESC
  // order, the new 50, and the count falls back to 1, as only that row has been visited.
  rs->Requery();
  EXPECT_EQ(Text(*rs, "K"), "50");
  EXPECT_EQ(rs->RecordCount(), 1);
}

TEST(RecordsetPositionTest, FieldsByPositionAndByNameWithoutRegardToCase) {
  TestDb test;
  testing::FillItems(test, 1);
  auto rs = test.Open("SELECT [b], K FROM [Items]");
  ASSERT_EQ(rs->FieldCount(), 2);
  // The name comes as declared, "B", although the source wrote [b].
  EXPECT_EQ(rs->Field(0).name, "B");
  EXPECT_EQ(rs->Field(0).type, FieldType::kText);
  EXPECT_EQ(rs->Field(0).size, 20);
  EXPECT_EQ(rs->Field(1).ordinal_position, 1);
  EXPECT_EQ(rs->FieldIndex("k"), 1);
  EXPECT_EQ(rs->FieldIndex("[B]"), 0);
  EXPECT_EQ(rs->FieldIndex("A"), -1);
  EXPECT_EQ(ErrorOf([&] { rs->Field(2); }), 3265);
  EXPECT_EQ(ErrorOf([&] { rs->GetValue("A"); }), 3265);
  EXPECT_EQ(rs->GetValue(0), Value::Text("b1"));
  EXPECT_EQ(rs->GetText(0), "b1");
  EXPECT_EQ(rs->GetInteger(1), 1);
  EXPECT_EQ(rs->GetDouble(1), 1.0);
  // GetInteger on a text field raises 3464, while GetDouble converts the integer field.
  EXPECT_EQ(ErrorOf([&] { rs->GetInteger(0); }), 3464);
}

TEST(RecordsetPositionTest, SourcesThatDoNotResolveRaise) {
  TestDb test;
  // An unknown table raises 3078. An unknown column in the select list, WHERE or ORDER BY raises
  // 3061.
  EXPECT_EQ(ErrorOf([&] { test.Open("[No Such Table]"); }), 3078);
  EXPECT_EQ(ErrorOf([&] { test.Open("SELECT [Nope] FROM Items"); }), 3061);
  EXPECT_EQ(ErrorOf([&] { test.Open("SELECT * FROM Items WHERE Nope = 1"); }), 3061);
  EXPECT_EQ(ErrorOf([&] { test.Open("SELECT * FROM Items ORDER BY Nope"); }), 3061);
  // A source with a second statement raises 3075, and the check below shows Items still exists
  // afterwards.
  EXPECT_EQ(ErrorOf([&] { test.Open("SELECT * FROM Items; DROP TABLE Items"); }), 3075);
  EXPECT_EQ(test.Column("SELECT count(*) FROM sqlite_schema WHERE name = 'Items'"), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace tf::dao
