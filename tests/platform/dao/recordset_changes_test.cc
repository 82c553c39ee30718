// A record set sees the database as it stands: writes by other record sets,
// by executed statements and by other connections.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/platform/dao/recordset_test_support.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TestDb;
using testing::Text;

// Longer than the interval after which a record set looks for other
// connections' commits.
void WaitForOtherConnections() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// The executed DELETE removes the very row the set stands on. Reading a value or its bookmark
// raises 3167, but the set keeps its place. MoveNext from where K = 3 stood still reaches K = 4.
TEST(RecordsetChangesTest, CurrentRowDeletedByAnExecutedStatement) {
  TestDb test;
  testing::FillItems(test, 5);
  auto rs = test.Open("Items");
  ASSERT_TRUE(rs->FindFirst("K = 3"));
  EXPECT_EQ(Text(*rs, "B"), "b3");
  test.db->Execute("DELETE FROM Items WHERE K = 3");
  EXPECT_EQ(ErrorOf([&] { rs->GetValue("B"); }), 3167);
  EXPECT_EQ(ErrorOf([&] { rs->GetBookmark(); }), 3167);
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "K"), "4");
}

// Two moves from K = 1 leave rs on K = 3. `other` opens on K >= 3, so its first row is that same
// row, and deleting it through `other` makes rs's current row vanish.
TEST(RecordsetChangesTest, CurrentRowDeletedByAnotherRecordSet) {
  TestDb test;
  testing::FillItems(test, 5);
  auto rs = test.Open("Items");
  rs->MoveNext();
  rs->MoveNext();
  auto other = test.Open("SELECT * FROM Items WHERE K >= 3");
  other->Delete();
  EXPECT_EQ(ErrorOf([&] { rs->GetValue("K"); }), 3167);
  // A step back from the vanished K = 3 lands on its neighbour in key order, K = 2.
  rs->MovePrevious();
  EXPECT_EQ(Text(*rs, "K"), "2");
}

// rs and `other` are opened before any write, so rows either may have fetched ahead are stale. The
// walk must still show the insert of 15, the deletion of 30 and the edit made through `other`.
TEST(RecordsetChangesTest, RowsFetchedAheadAreReadAnewAfterAWrite) {
  TestDb test;
  test.Sql("INSERT INTO Items (K, B) VALUES (10, 'ten'), (20, 'twenty'), (30, 'thirty')");
  auto rs = test.Open("Items");
  auto other = test.Open("Items");
  // `other` starts on K = 10, so one MoveNext puts it on K = 20, the row whose B is changed.
  other->MoveNext();
  other->Edit();
  other->SetValue("B", Value::Text("changed"));
  other->Update();
  test.Sql("INSERT INTO Items (K) VALUES (15)");
  test.Sql("DELETE FROM Items WHERE K = 30");
  std::vector<std::string> keys = testing::WalkForward(*rs, "K");
  EXPECT_EQ(keys, (std::vector<std::string>{"10", "15", "20"}));
  // The walk leaves rs at EOF. One step back reaches the last row, K = 20, which must carry the
  // text written through `other`.
  rs->MovePrevious();
  EXPECT_EQ(Text(*rs, "B"), "changed");
}

TEST(RecordsetChangesTest, CountsFollowEveryWriteAtOnce) {
  TestDb test;
  testing::FillItems(test, 10);
  auto rs = test.Open("Items");
  auto other = test.Open("Items");
  EXPECT_EQ(rs->RecordCount(), 10);
  other->AddNew();
  other->SetValue("K", Value::Integer(11));
  other->Update();
  EXPECT_EQ(rs->RecordCount(), 11);
  other->Delete();  // K = 1, where `other` stands
  EXPECT_EQ(rs->RecordCount(), 10);
  // K = 1 is already gone, so K <= 3 removes only 2 and 3: 10 - 2 = 8.
  test.db->Execute("DELETE FROM Items WHERE K <= 3");
  EXPECT_EQ(rs->RecordCount(), 8);
  test.Sql("INSERT INTO Items (K) VALUES (100)");
  EXPECT_EQ(rs->RecordCount(), 9);
  // Through the record set itself.
  rs->AddNew();
  rs->SetValue("K", Value::Integer(101));
  rs->Update();
  EXPECT_EQ(rs->RecordCount(), 10);
}

TEST(RecordsetChangesTest, AnotherConnectionsCommitsAreSeen) {
  TestDb test;
  testing::FillItems(test, 5);
  auto rs = test.Open("Items");
  rs->MoveNext();
  // `second` is a separate connection on the same file. Its writes reach rs only after the wait.
  auto second = Engine::Instance().DefaultWorkspace().OpenDatabase(test.path);
  second->Execute("DELETE FROM Items WHERE K = 2");
  second->Execute("UPDATE Items SET B = 'other' WHERE K = 3");
  WaitForOtherConnections();
  // rs stands on K = 2, which `second` deleted. MoveNext then reaches K = 3 with `second`'s B, and
  // the count falls from 5 to 4.
  EXPECT_EQ(ErrorOf([&] { rs->GetValue("K"); }), 3167);
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "B"), "other");
  EXPECT_EQ(rs->RecordCount(), 4);
}

TEST(RecordsetChangesTest, AWholeRowReadIsAsFreshAsEachValue) {
  TestDb test;
  testing::FillItems(test, 5);
  auto rs = test.Open("Items");
  rs->MoveNext();
  const std::vector<int> fields = {rs->FieldIndex("B"), rs->FieldIndex("K"), rs->FieldIndex("A")};
  std::vector<Value> row;
  // GetValues fills `row` in the order of the indices passed (B, K, A), not in the table's column
  // order. K = 2 gives B 'b2' and A = 2 % 7 = 2.
  rs->GetValues(fields, row);
  EXPECT_EQ(row, (std::vector<Value>{Value::Text("b2"), Value::Integer(2), Value::Integer(2)}));

  auto second = Engine::Instance().DefaultWorkspace().OpenDatabase(test.path);
  // A column set to NULL reads back as a default-constructed Value.
  second->Execute("UPDATE Items SET B = 'other', A = NULL WHERE K = 2");
  WaitForOtherConnections();
  rs->GetValues(fields, row);
  EXPECT_EQ(row, (std::vector<Value>{Value::Text("other"), Value::Integer(2), Value()}));

  second->Execute("DELETE FROM Items WHERE K = 2");
  WaitForOtherConnections();
  EXPECT_EQ(ErrorOf([&] { rs->GetValues(fields, row); }), 3167);

  // Between AddNew and Update: the edit buffer.
  rs->AddNew();
  rs->SetValue("K", Value::Integer(50));
  // While adding, only K has been set, so B and A come back from the edit buffer as empty Values.
  rs->GetValues(fields, row);
  EXPECT_EQ(row, (std::vector<Value>{Value(), Value::Integer(50), Value()}));
  rs->CancelUpdate();
  // After CancelUpdate, an index that names no field raises 3265. That is the same code an unknown
  // field name raises in the other tests.
  EXPECT_EQ(ErrorOf([&] { rs->GetValues(std::vector<int>{99}, row); }), 3265);
}

// A table made in the running operation, before its row counting starts:
// emptying it by a statement without WHERE is still seen by its record sets.
TEST(RecordsetChangesTest, EmptyingANewTableInsideItsOperationIsSeen) {
  TestDb test;
  // The scope is opened first and the table is created inside it, which is the case the comment
  // above describes.
  OperationScope scope(test.db.get());
  test.db->CreateTableDef(testing::LookupTable());
  test.Sql("INSERT INTO \"Lookup Table\"(ElementName) VALUES('a'), ('b'), ('c')");
  auto rs = test.Open("[Lookup Table]");
  EXPECT_EQ(Text(*rs, "ElementName"), "a");
  test.db->Execute("DELETE FROM [Lookup Table]");
  EXPECT_EQ(ErrorOf([&] { rs->GetValue("ElementName"); }), 3167);
  // No row follows the vanished first row once all rows are gone, so MoveNext reaches EOF and the
  // count is 0.
  rs->MoveNext();
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_EQ(rs->RecordCount(), 0);
}

// More distinct texts than the connection keeps prepared (each find below
// has its own shape): the cache is emptied and refilled while one record set
// keeps adding rows with its one INSERT, whose texts are bound without a copy.
TEST(RecordsetChangesTest, ManyDistinctTextsBetweenAddedRows) {
  // 25 outer by 25 inner rounds give 625 finds, each with its own text. The added " OR K = -1" and
  // " AND K > -5" never change the match, so every find lands on K = 2.
  TestDb test;
  testing::FillItems(test, 3);
  auto adding = test.Open("Items");
  auto finding = test.Open("Items");
  int added = 0;
  std::string alternatives = "K = 2";
  for (int i = 0; i < 25; ++i, alternatives += " OR K = -1") {
    std::string criteria = "(" + alternatives + ")";
    for (int j = 0; j < 25; ++j, criteria += " AND K > -5") {
      ASSERT_TRUE(finding->FindFirst(criteria));
      ASSERT_EQ(Text(*finding, "B"), "b2");
      ++added;
      adding->AddNew();
      // Keys run from 101 to 725, clear of the filled keys 1..3. B holds 'added' and the same
      // number, which the final count checks with B = 'added' || K.
      adding->SetValue("K", Value::Integer(100 + added));
      adding->SetValue("B", Value::Text("added" + std::to_string(100 + added)));
      adding->Update();
    }
  }
  EXPECT_EQ(test.Column("SELECT count(*) FROM Items WHERE B = 'added' || K"), (std::vector<std::string>{"625"}));
}

TEST(RecordsetChangesTest, WritesToAnotherTableKeepTheBatches) {
  TestDb test;
  testing::FillItems(test, 2000);
  auto items = test.Open("Items");
  auto tags = test.Open("[Tag List P]");
  // StepCounter watches only statements whose text contains FROM "Items". Writes to Tag List P
  // through `tags` are not counted.
  testing::StepCounter reads(test.db->Handle(), "FROM \"Items\"");
  std::vector<std::string> walked;
  for (; !items->IsEOF(); items->MoveNext()) {
    walked.push_back(Text(*items, "K"));
    tags->AddNew();
    tags->SetValue("Symbol Name", Value::Text("s" + walked.back()));
    tags->Update();
  }
  ASSERT_EQ(walked.size(), 2000u);
  EXPECT_EQ(walked.back(), "2000");
  // Reads in batches, not a read per row.
  EXPECT_LT(reads.Statements(), 2000 / 256 + 10);
}

TEST(RecordsetChangesTest, ClosingTheDatabaseClosesItsRecordSets) {
  TestDb test;
  testing::FillItems(test, 3);
  auto rs = test.Open("Items");
  // Closing the database reaches the record set: it reports itself closed and raises 3000 for
  // moves and reads. Closing the set afterwards must not raise.
  test.db->Close();
  EXPECT_FALSE(rs->IsOpen());
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), 3000);
  EXPECT_EQ(ErrorOf([&] { rs->GetValue(0); }), 3000);
  rs->Close();
}

}  // namespace
}  // namespace tf::dao
