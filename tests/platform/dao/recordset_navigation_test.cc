// Moving through record sets: order, ends, batches, forward-only walks.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/dao/recordset_test_support.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TestDb;
using testing::Text;

// Items inserted in a shuffled order, so that rowid order (the tiebreak)
// differs from key order.
void FillShuffled(TestDb& test, int count) {
  // One transaction around all the inserts.
  test.Sql("BEGIN");
  for (int i = 0; i < count; ++i) {
    // 37 shares no factor with 300, so (i * 37) % 300 + 1 gives each key 1..300 exactly once, in a
    // scrambled order. For example, i = 0, 1, 2 give 1, 38, 75.
    int k = (i * 37) % count + 1;
    // A is null for every fifth key and B for every ninth, so orders on A or B have both ties and
    // nulls.
    std::string a = k % 5 == 0 ? "NULL" : std::to_string(k % 7);
    std::string b = k % 9 == 0 ? "NULL" : "'b" + std::to_string(k % 13) + "'";
    test.Sql("INSERT INTO Items (K, A, B, C) VALUES (" + std::to_string(k) + ", " + a + ", " + b + ", " +
             std::to_string(k % 3) + ")");
  }
  test.Sql("COMMIT");
}

struct OrderCase {
  // The source is opened as given, so it also exercises table names, brackets and column lists.
  const char* source;    // the record set's source, in the engine's dialect
  const char* expected;  // the same rows in SQLite, ties broken by rowid
};

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

// The forward walk must match `expected`. The backward walk from the last row, reversed, must
// match too, so ties break the same way in both directions.
TEST_P(OrderTest, WalksForwardAndBackwardInTheOrderOfTheSource) {
  TestDb test;
  FillShuffled(test, 300);
  std::vector<std::string> expected = test.Column(GetParam().expected);
  ASSERT_FALSE(expected.empty());
  auto rs = test.Open(GetParam().source);
  EXPECT_EQ(testing::WalkForward(*rs, "K"), expected);
  rs->MoveLast();
  std::vector<std::string> backward = testing::WalkBackward(*rs, "K");
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, expected);
}

TEST_P(OrderTest, StepsBackAndForthAcrossBatches) {
  TestDb test;
  FillShuffled(test, 300);
  std::vector<std::string> expected = test.Column(GetParam().expected);
  auto rs = test.Open(GetParam().source);
  // Two forward, one back: every row is reached from both sides, and the
  // steps back cross the edges of the batches fetched ahead.
  std::size_t at = 0;
  while (true) {
    rs->MoveNext();
    if (rs->IsEOF()) break;
    ++at;
    rs->MoveNext();
    if (rs->IsEOF()) break;
    ++at;
    rs->MovePrevious();
    --at;
    ASSERT_EQ(Text(*rs, "K"), expected[at]) << "at " << at;
  }
  // The loop ends when a MoveNext reaches EOF, with `at` on the last row reached, which must be
  // the last expected row.
  EXPECT_EQ(at + 1, expected.size());
}

// Where the source's order leaves ties, the expected query adds rowid as the last key. ORDER BY K
// needs none because K is unique. The last case filters with 'B5' yet matches from 'b5', because
// text compares without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Orders, OrderTest,
    ::testing::Values(
        OrderCase{"Items", "SELECT K FROM Items ORDER BY K"}, OrderCase{"[Items]", "SELECT K FROM Items ORDER BY K"},
        OrderCase{"SELECT * FROM Items ORDER BY K DESC", "SELECT K FROM Items ORDER BY K DESC"},
        OrderCase{"SELECT * FROM Items ORDER BY A", "SELECT K FROM Items ORDER BY A, rowid"},
        OrderCase{"SELECT * FROM Items ORDER BY A DESC", "SELECT K FROM Items ORDER BY A DESC, rowid"},
        OrderCase{"SELECT * FROM Items ORDER BY A DESC, K", "SELECT K FROM Items ORDER BY A DESC, K"},
        OrderCase{"SELECT * FROM Items ORDER BY B DESC, A", "SELECT K FROM Items ORDER BY B DESC, A, rowid"},
        OrderCase{"SELECT * FROM Items ORDER BY A, B DESC, C", "SELECT K FROM Items ORDER BY A, B DESC, C, rowid"},
        OrderCase{"SELECT K, C FROM Items ORDER BY B DESC", "SELECT K FROM Items ORDER BY B DESC, rowid"},
        OrderCase{"SELECT * FROM Items WHERE A <> 3 ORDER BY K DESC",
                  "SELECT K FROM Items WHERE A <> 3 ORDER BY K DESC"},
        OrderCase{"SELECT * FROM Items WHERE [B] >= 'B5' ORDER BY B",
                  "SELECT K FROM Items WHERE B >= 'b5' ORDER BY B, rowid"}));

TEST(RecordsetNavigationTest, TextKeysOrderWithoutRegardToCase) {
  TestDb test;
  std::vector<std::string> names = {"alpha", "Beta", "GAMMA", "delta", "Epsilon", "zeta", "ETA", "theta", "Iota"};
  for (int round = 0; round < 40; ++round) {
    for (const std::string& name : names) {
      // 9 names by 40 rounds give 360 rows. Rounds 0..39 mean no name such as GAMMA70 falls
      // between GAMMA7 and GAMMA8.
      test.Sql("INSERT INTO \"Tag List P\" (\"Symbol Name\") VALUES ('" + name + std::to_string(round) + "')");
    }
  }
  std::vector<std::string> expected =
      test.Column("SELECT \"Symbol Name\" FROM \"Tag List P\" ORDER BY lower(\"Symbol Name\")");
  auto rs = test.Open("SELECT * FROM [Tag List P]");
  EXPECT_EQ(testing::WalkForward(*rs, "Symbol Name"), expected);
  rs->MoveLast();
  std::vector<std::string> backward = testing::WalkBackward(*rs, "Symbol Name");
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, expected);
  ASSERT_TRUE(rs->FindFirst("[Symbol Name] = 'GAMMA7'"));
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "Symbol Name"), "GAMMA8");
}

TEST(RecordsetNavigationTest, EmptySetIsAtBothEndsAndRefusesMoves) {
  TestDb test;
  auto rs = test.Open("SELECT * FROM Items");
  EXPECT_TRUE(rs->IsBOF());
  EXPECT_TRUE(rs->IsEOF());
  // An empty set is at both BOF and EOF, and every move and read raises 3021.
  EXPECT_EQ(ErrorOf([&] { rs->MoveFirst(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs->MoveLast(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs->GetValue(0); }), 3021);
  EXPECT_EQ(rs->RecordCount(), 0);
}

TEST(RecordsetNavigationTest, EndsFollowTheOldEngine) {
  TestDb test;
  testing::FillItems(test, 3);
  auto rs = test.Open("Items");
  EXPECT_FALSE(rs->IsBOF());
  EXPECT_EQ(Text(*rs, "K"), "1");

  rs->MovePrevious();
  EXPECT_TRUE(rs->IsBOF());
  EXPECT_FALSE(rs->IsEOF());
  // Before the first row, reads and a further step back raise 3021. MoveNext returns to the first
  // row.
  EXPECT_EQ(ErrorOf([&] { rs->GetValue("K"); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), 3021);
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "K"), "1");

  rs->MoveLast();
  EXPECT_EQ(Text(*rs, "K"), "3");
  rs->MoveNext();
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_FALSE(rs->IsBOF());
  EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }), 3021);
  rs->MovePrevious();
  EXPECT_EQ(Text(*rs, "K"), "3");
  rs->MoveFirst();
  EXPECT_EQ(Text(*rs, "K"), "1");
}

TEST(RecordsetNavigationTest, RowsAddedAfterTheEndAreReachedFromIt) {
  TestDb test;
  testing::FillItems(test, 2);
  auto rs = test.Open("Items");
  rs->MoveLast();
  // The insert comes while the set stands on its last row, and the next move still reaches the new
  // row.
  test.Sql("INSERT INTO Items (K) VALUES (3)");
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "K"), "3");
}

TEST(RecordsetNavigationTest, ForwardOnlyRefusesToMoveBack) {
  TestDb test;
  testing::FillItems(test, 3);
  auto rs = test.Open("Items", dbForwardOnly);
  rs->MoveNext();
  // A forward-only set raises 3251 for any step back without moving, so it stays on K = 2. It also
  // refuses appends.
  EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }), 3251);
  EXPECT_EQ(ErrorOf([&] { rs->FindPrevious("K = 1"); }), 3251);
  EXPECT_EQ(Text(*rs, "K"), "2");
  EXPECT_FALSE(rs->CanAppend());
  EXPECT_EQ(ErrorOf([&] { rs->AddNew(); }), 3027);
}

// A plain SQLite walk over the same rows, every column as text.
std::vector<std::vector<std::string>> RawRows(TestDb& test, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(test.db->Handle(), sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const unsigned char* text = sqlite3_column_text(stmt, i);
      // sqlite3_column_text gives a null pointer for SQL NULL, which is written as "NULL" to match
      // Text.
      row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return rows;
}

TEST(RecordsetNavigationTest, ForwardOnlyWalkOfTenThousandRowsEqualsAPlainWalk) {
  TestDb test;
  testing::FillItems(test, 10000);
  std::vector<std::vector<std::string>> expected =
      RawRows(test, "SELECT K, A, B, printf('%g', C), D FROM Items ORDER BY K");
  ASSERT_EQ(expected.size(), 10000u);

  auto rs = test.Open("SELECT * FROM [Items]", dbForwardOnly);
  std::vector<std::vector<std::string>> walked;
  // Field names are looked up without regard to case and with brackets stripped.
  const int k = rs->FieldIndex("k");
  const int b = rs->FieldIndex("[B]");
  for (; !rs->IsEOF(); rs->MoveNext()) {
    std::vector<std::string> row;
    row.push_back(std::to_string(rs->GetInteger(k)));
    row.push_back(Text(*rs, "A"));
    row.push_back(rs->IsNull(b) ? "NULL" : std::string(rs->GetText(b)));
    row.push_back(Text(*rs, "C"));
    row.push_back(Text(*rs, "D"));
    walked.push_back(std::move(row));
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(rs->RecordCount(), 10000);
}

TEST(RecordsetNavigationTest, WalkFetchesAheadInBatches) {
  TestDb test;
  testing::FillItems(test, 5000);
  auto rs = test.Open("Items", dbForwardOnly);
  // Only statements whose text contains FROM "Items" are counted. 5000 / 256 + 10 = 29.
  testing::StepCounter counter(test.db->Handle(), "FROM \"Items\"");
  int rows = 0;
  for (; !rs->IsEOF(); rs->MoveNext()) ++rows;
  EXPECT_EQ(rows, 5000);
  // Batches of up to 256 rows: a few dozen queries, not one per row.
  EXPECT_LT(counter.Statements(), 5000 / 256 + 10);
}

}  // namespace
}  // namespace tf::dao
