// Snapshot readers: a forward walk inside a read snapshot reads the rows and
// values a record set reads, finds as a record set finds, and sees nothing
// that other connections commit meanwhile.
#include "tfplatform/dao/snapshot_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/read_snapshot.h"
#include "tfplatform/dao/recordset.h"
#include "tfplatform/dao/write_transaction.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TempDir;

// The current row as text, each field read the way its type is read.
template <typename Rows>
std::string RowText(Rows& rows) {
  // Works on both SnapshotReader and Recordset because it calls only FieldCount, Field, IsNull and
  // the three getters. The null test comes first, so no getter reads a null field. Any type other
  // than text, memo or double is read as an integer. A double goes through std::to_string, so an
  // EUHi of 3 / 8.0 becomes "0.375000".
  std::string text;
  for (int i = 0; i < rows.FieldCount(); ++i) {
    if (i > 0) text += '|';
    const FieldType type = rows.Field(i).type;
    if (rows.IsNull(i)) {
      text += "null";
    } else if (type == FieldType::kText || type == FieldType::kMemo) {
      text += rows.GetText(i);
    } else if (type == FieldType::kDouble) {
      text += std::to_string(rows.GetDouble(i));
    } else {
      text += std::to_string(rows.GetInteger(i));
    }
  }
  return text;
}

// Collects from the current row, not the first, so after MoveNext or FindFirst it holds only the
// rows still ahead; the two overloads differ only in how the end is tested.
std::vector<std::string> WalkOn(SnapshotReader& rows) {
  std::vector<std::string> seen;
  for (; !rows.AtEnd(); rows.MoveNext()) seen.push_back(RowText(rows));
  return seen;
}

std::vector<std::string> WalkOn(Recordset& rows) {
  std::vector<std::string> seen;
  for (; !rows.IsEOF(); rows.MoveNext()) seen.push_back(RowText(rows));
  return seen;
}

class SnapshotReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.ssd");
    {
      std::unique_ptr<Database> made = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
      testing::MakeResource(*made, "R", 60);
      // Block Types in an order of their own, some null, two rows alike, and
      // a text in a number's column read as text.
      testing::Sql(*made,
                   "UPDATE \"Structure R\" SET \"Block Type\" = CASE WHEN ID % 4 = 0 THEN NULL ELSE "
                   "char(65 + (ID * 7) % 26) END, EUHi = ID / 8.0, Address = CASE WHEN ID = 5 THEN 17 END");
      // The file is written and closed through one connection before the fixture opens its own, so
      // every test starts from committed contents. With the update above, ID 1 gets 'H' (65 + 7)
      // and so does ID 27 (189 % 26 = 7), each multiple of 4 gets a null, and only ID 5 has an
      // Address.
      made->Close();
    }
    reader_ = Engine::Instance().DefaultWorkspace().OpenDatabase(path_, false, true);
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> reader_;
};

// A bare table name, a filter, descending and ascending orders on a column with nulls and repeated
// values, and a second table; the first test below compares each one against a Recordset walk.
constexpr const char* kSources[] = {
    "[Structure R]",
    "SELECT [ID], [Level], [Symbol Name] FROM [Structure R] WHERE [Level] = 1",
    "SELECT [ID], [Block Type], [EUHi], [Address] FROM [Structure R] ORDER BY [Block Type] DESC",
    "SELECT [ID], [Block Type] FROM [Structure R] WHERE [Level] = 2 ORDER BY [Block Type]",
    "SELECT [ID], [Dimension], [High Bound] FROM [Bounds R] WHERE [ID] >= 14",
};

TEST_F(SnapshotReaderTest, WalksTheRowsAndValuesARecordSetReads) {
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    std::unique_ptr<Recordset> expected_rows = reader_->OpenRecordset(source);
    const std::vector<std::string> expected = WalkOn(*expected_rows);
    ReadSnapshot snapshot(*reader_);
    SnapshotReader rows(snapshot, *reader_, source);
    EXPECT_EQ(WalkOn(rows), expected);
  }
}

TEST_F(SnapshotReaderTest, FindFirstGoesOnThroughTheWholeSetAsARecordSetDoes) {
  struct Case {
    const char* source;
    int moves_before;  // rows walked before the find
    const char* filter;
  };
  // After 40 moves the current row lies past ID 31, so the find has to search from the start of
  // the set. The 'C' case lands on ID 30, since (30 * 7) % 26 = 2, and the [ID] = 8 case lands on
  // a null Block Type because 8 is a multiple of 4.
  const Case cases[] = {
      {"[Structure R]", 0, "[ID] = 31"},
      {"[Structure R]", 40, "[ID] = 31"},  // back before the current row
      {"[Structure R]", 3, "[ID] = 999"},  // none: the row stays
      {"SELECT [ID], [Dimension] FROM [Bounds R]", 0, "[ID] >= 30"},
      {"SELECT [ID], [Level] FROM [Structure R] WHERE [Level] = 1", 1, "[ID] > 20"},
      // From a row with a value on into the rows whose key is null.
      {"SELECT [ID], [Block Type] FROM [Structure R] ORDER BY [Block Type] DESC", 0, "[Block Type] = 'C'"},
      {"SELECT [ID], [Block Type] FROM [Structure R] ORDER BY [Block Type] DESC", 0, "[ID] = 8"},
      {"SELECT [ID], [Block Type] FROM [Structure R] ORDER BY [Block Type]", 5, "[Block Type] = 'Z'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " / " + c.filter);
    std::unique_ptr<Recordset> expected_rows = reader_->OpenRecordset(c.source);
    for (int i = 0; i < c.moves_before; ++i) expected_rows->MoveNext();
    // Both the found flag and the walk that follows are recorded, so the reader has to match the
    // row a find leaves current, including the unchanged row after a miss.
    const bool expected_found = expected_rows->FindFirst(c.filter);
    const std::vector<std::string> expected = WalkOn(*expected_rows);

    ReadSnapshot snapshot(*reader_);
    SnapshotReader rows(snapshot, *reader_, c.source);
    for (int i = 0; i < c.moves_before; ++i) rows.MoveNext();
    EXPECT_EQ(rows.FindFirst(c.filter), expected_found);
    EXPECT_EQ(WalkOn(rows), expected);
  }
}

TEST_F(SnapshotReaderTest, SeesNoCommitOfAnotherConnectionAndLetsTheSnapshotEnd) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
  {
    ReadSnapshot snapshot(*reader_);
    SnapshotReader rows(snapshot, *reader_, "SELECT [ID] FROM [Structure R] WHERE [ID] > 55");
    EXPECT_EQ(rows.GetInteger(0), 56);
    ASSERT_EQ(sqlite3_exec(writer,
                           "DELETE FROM \"Structure R\" WHERE ID = 57; "
                           "INSERT INTO \"Structure R\"(ID, Level) VALUES(61, 2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(writer);
    rows.MoveNext();
    // The raw connection committed outside the library while the snapshot was open, yet the walk
    // still shows the deleted 57 and no 61, and FindFirst below finds 57 too: both read the
    // snapshot, not the committed file.
    EXPECT_EQ(WalkOn(rows), (std::vector<std::string>{"57", "58", "59", "60"}));
    EXPECT_TRUE(rows.FindFirst("[ID] = 57"));
    EXPECT_EQ(rows.GetInteger(0), 57);
  }
  // The snapshot ended: a read now sees the commits.
  std::unique_ptr<Recordset> after = reader_->OpenRecordset("SELECT [ID] FROM [Structure R] WHERE [ID] > 55");
  EXPECT_EQ(WalkOn(*after), (std::vector<std::string>{"56", "58", "59", "60", "61"}));
  sqlite3_close(writer);
}

// Inside a write that holds the lock the walk reads what a record set reads
// while the same write fills another table, and the write commits both.
TEST_F(SnapshotReaderTest, WalksInsideAWriteThatFillsAnotherTable) {
  reader_.reset();
  std::unique_ptr<Database> db = Engine::Instance().DefaultWorkspace().OpenDatabase(path_);
  std::vector<std::string> expected;
  {
    std::unique_ptr<Recordset> rows = db->OpenRecordset(kSources[0]);
    expected = WalkOn(*rows);
  }
  std::unique_ptr<Database> other = Engine::Instance().DefaultWorkspace().OpenDatabase(path_);
  std::vector<std::string> seen;
  {
    WriteTransaction write(*db, std::chrono::milliseconds(100));
    // A reader given a Database other than the one that holds the write fails 3000; the temporary
    // is built only to raise the error.
    EXPECT_EQ(ErrorOf([&] { SnapshotReader(write, *other, "[Structure R]"); }), 3000);
    {
      SnapshotReader rows(write, *db, kSources[0]);
      for (; !rows.AtEnd(); rows.MoveNext()) {
        seen.push_back(RowText(rows));
        // Each walked row is followed by an insert into another table on the same connection. The
        // walk still equals the Recordset's, and the count below shows one kept row per walked row
        // after the single commit.
        testing::Sql(*db, "INSERT INTO \"Tag List R\"(\"Symbol Name\") VALUES('S" + std::to_string(seen.size()) + "')");
      }
    }
    write.Commit();
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(testing::RawQuery(path_, "SELECT count(*) FROM \"Tag List R\""),
            (std::vector<std::string>{std::to_string(expected.size())}));
}

TEST_F(SnapshotReaderTest, RaisesTheRecordSetsErrors) {
  std::unique_ptr<Database> other = Engine::Instance().DefaultWorkspace().OpenDatabase(path_, false, true);
  ReadSnapshot snapshot(*reader_);
  // The snapshot belongs to reader_, so a reader over another Database fails 3000, and an unknown
  // table fails 3078.
  EXPECT_EQ(ErrorOf([&] { SnapshotReader(snapshot, *other, "[Structure R]"); }), 3000);
  EXPECT_EQ(ErrorOf([&] { SnapshotReader(snapshot, *reader_, "[Structure Q]"); }), 3078);

  SnapshotReader rows(snapshot, *reader_, "SELECT [ID], [Symbol Name] FROM [Structure R] WHERE [ID] = 60");
  // Row ID 60 has two fields: reading either one with the getter of the other type fails 3464, and
  // index 2 is out of range and fails 3265.
  EXPECT_EQ(ErrorOf([&] { rows.GetText(0); }), 3464);
  EXPECT_EQ(ErrorOf([&] { rows.GetInteger(1); }), 3464);
  EXPECT_EQ(ErrorOf([&] { rows.GetInteger(2); }), 3265);
  EXPECT_EQ(ErrorOf([&] { rows.FindFirst("[Nothing] = 1"); }), 3070);
  rows.MoveNext();
  ASSERT_TRUE(rows.AtEnd());
  // Past the last row, both reading and moving on fail 3021.
  EXPECT_EQ(ErrorOf([&] { rows.GetInteger(0); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rows.MoveNext(); }), 3021);

  SnapshotReader open_at_close(snapshot, *reader_, "[Structure R]");
  reader_->Close();
  // Closing the database under an open reader leaves the reader reporting the end instead of
  // failing, while reads and finds fail 3000.
  EXPECT_TRUE(open_at_close.AtEnd());
  EXPECT_EQ(ErrorOf([&] { open_at_close.GetInteger(0); }), 3000);
  EXPECT_EQ(ErrorOf([&] { open_at_close.FindFirst("[ID] = 1"); }), 3000);
}

}  // namespace
}  // namespace tf::dao
