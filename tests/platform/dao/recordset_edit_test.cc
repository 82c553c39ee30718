// Adding, changing and deleting rows through a record set.
#include <gtest/gtest.h>

#include "tests/platform/dao/recordset_test_support.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TestDb;
using testing::Text;

// Update after AddNew leaves the set on the row it stood on before, K = 2. The new row is reached
// only through LastModified.
TEST(RecordsetEditTest, AddNewAndUpdateKeepTheCurrentRow) {
  TestDb test;
  testing::FillItems(test, 5);
  auto rs = test.Open("Items");
  rs->MoveNext();
  rs->AddNew();
  rs->SetValue("K", Value::Integer(100));
  rs->SetValue("b", Value::Text("new"));
  EXPECT_EQ(Text(*rs, "K"), "100");  // the edit buffer, until Update
  rs->Update();
  EXPECT_EQ(Text(*rs, "K"), "2");
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "K"), "3");
  // LastModified is the bookmark of the row just added, K = 100.
  rs->SetBookmark(rs->LastModified());
  EXPECT_EQ(Text(*rs, "K"), "100");
  EXPECT_EQ(Text(*rs, "B"), "new");
  EXPECT_EQ(Text(*rs, "A"), "NULL");  // never set: not written
}

// On an empty set, the added row leaves the set at EOF but not at BOF, and one step back reaches
// the new row.
TEST(RecordsetEditTest, AddingToAnEmptySetStandsAfterTheNewRow) {
  TestDb test;
  auto rs = test.Open("Items");
  rs->AddNew();
  rs->SetValue(0, Value::Integer(1));
  rs->Update();
  EXPECT_FALSE(rs->IsBOF());
  EXPECT_TRUE(rs->IsEOF());
  rs->MovePrevious();
  EXPECT_EQ(Text(*rs, "K"), "1");
}

// After a key edit, the set stays on the edited row at its new place in key order. K 3 becomes 20,
// which sorts after 10, so a step back gives 10 and two forward give EOF.
TEST(RecordsetEditTest, EditingTheKeyMovesTheRowAndTheNextMoveGoesToItsNeighbour) {
  TestDb test;
  testing::FillItems(test, 10);
  auto rs = test.Open("Items");
  ASSERT_TRUE(rs->FindFirst("K = 3"));
  rs->Edit();
  rs->SetValue("K", Value::Integer(20));
  rs->Update();
  EXPECT_EQ(Text(*rs, "K"), "20");
  EXPECT_EQ(Text(*rs, "B"), "b3");
  rs->MovePrevious();
  EXPECT_EQ(Text(*rs, "K"), "10");
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_TRUE(rs->IsEOF());

  ASSERT_TRUE(rs->FindFirst("K = 8"));
  rs->Edit();
  rs->SetValue("K", Value::Integer(0));
  rs->Update();
  // K 8 became 0 and now sorts first, so the row after it is K = 1.
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "K"), "1");
}

TEST(RecordsetEditTest, RaisingIdsFromTheLastRowDownNeverMeetsAKeyInUse) {
  TestDb test;
  testing::FillStructure(test, {"DB1"}, 4);  // IDs 1..7
  test.Sql("INSERT INTO \"Bounds P\" VALUES (5, 1, 0, 9)");
  auto rs = test.Open("[Structure P]");
  rs->MoveLast();
  // The loop walks from the last row down and raises each ID by one while ID >= 3. Each new ID is
  // the one just left free by the row above (7→8, 6→7, …, 3→4), so no update meets a key in use.
  while (!rs->IsBOF() && rs->GetInteger(rs->FieldIndex("ID")) >= 3) {
    rs->Edit();
    rs->SetValue("ID", Value::Integer(rs->GetInteger(rs->FieldIndex("ID")) + 1));
    rs->Update();
    rs->MovePrevious();
  }
  // The loop stops on ID 2, the first row below 3, without reaching BOF.
  EXPECT_EQ(Text(*rs, "ID"), "2");
  EXPECT_EQ(test.Column("SELECT ID FROM \"Structure P\" ORDER BY ID"),
            (std::vector<std::string>{"1", "2", "4", "5", "6", "7", "8"}));
  // The Bounds P row inserted with 5 ends at 6. It follows the structure row whose ID went from 5
  // to 6.
  EXPECT_EQ(test.Column("SELECT ID FROM \"Bounds P\""), (std::vector<std::string>{"6"}));
}

TEST(RecordsetEditTest, OnlyColumnsSetOrMarkedAreWritten) {
  TestDb test;
  testing::FillItems(test, 3);
  auto rs = test.Open("Items");
  rs->Edit();
  rs->SetValue("B", Value::Text("changed"));
  // Another path changes a column this edit did not set: it keeps that value.
  test.Sql("UPDATE Items SET C = 99 WHERE K = 1");
  // C was changed to 99 after Edit read the row. This edit never set C, so Update leaves the 99 in
  // place.
  rs->Update();
  EXPECT_EQ(test.Column("SELECT B || ',' || C FROM Items WHERE K = 1"), std::vector<std::string>{"changed,99.0"});

  // A column marked dirty is written with what the buffer holds: the value
  // read at Edit.
  rs->Edit();
  test.Sql("UPDATE Items SET C = 98 WHERE K = 1");
  // C is marked dirty without being set, so Update writes the buffer's 99, read at Edit, over the
  // 98 written since.
  rs->SetFieldDirty(rs->FieldIndex("C"));
  rs->Update();
  EXPECT_EQ(test.Column("SELECT C FROM Items WHERE K = 1"), std::vector<std::string>{"99.0"});

  rs->Edit();
  // B is written as NULL. A is set to 6, but clearing its dirty mark keeps it out of the write, so
  // A stays 1.
  rs->SetFieldNull(rs->FieldIndex("B"));
  rs->SetValue("A", Value::Integer(6));
  rs->SetFieldDirty(rs->FieldIndex("A"), false);
  rs->Update();
  EXPECT_EQ(test.Column("SELECT IFNULL(B, 'null') || ',' || A FROM Items WHERE K = 1"),
            std::vector<std::string>{"null,1"});
}

// One case for SetValue: the field, the value, and the error it must raise, with 0 for none.
struct BadValue {
  const char* field;
  Value value;
  int error;
};

TEST(RecordsetEditTest, ValuesAreCheckedAgainstTheColumnWhenSet) {
  TestDb test;
  auto rs = test.Open("Items");
  rs->AddNew();
  const std::string umlauts = "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4";
  // B's limit of 20 is counted in characters, not bytes: 21 'x' fail. D accepts 0..255. K rejects
  // 2147483648 but takes a double below it and the numeric text "12". Text that does not read as a
  // number raises 3421.
  const BadValue cases[] = {
      {"B", Value::Text(std::string(21, 'x')), 3163},
      {"B", Value::Text(umlauts + umlauts + "x"), 3163},
      {"B", Value::Text(umlauts + umlauts), 0},  // 20 characters in 40 bytes
      {"D", Value::Integer(256), 3349},
      {"D", Value::Integer(-1), 3349},
      {"D", Value::Integer(255), 0},
      {"K", Value::Integer(2147483648LL), 3349},
      {"K", Value::Double(2147483647.4), 0},
      {"K", Value::Text("12"), 0},
      {"K", Value::Text("twelve"), 3421},
      {"C", Value::Text("1.5"), 0},
      {"C", Value::Text("1.5x"), 3421},
  };
  for (const BadValue& c : cases) {
    EXPECT_EQ(ErrorOf([&] { rs->SetValue(c.field, c.value); }), c.error) << c.field;
  }
  // A rejected SetValue does not overwrite the buffer. Each field keeps its last accepted value,
  // converted: the text "12" becomes the integer 12 and "1.5" becomes the double 1.5.
  EXPECT_EQ(rs->GetValue("K"), Value::Integer(12));
  EXPECT_EQ(rs->GetValue("C"), Value::Double(1.5));
  EXPECT_EQ(rs->GetValue("D"), Value::Integer(255));
  EXPECT_EQ(ErrorOf([&] { rs->SetValue("Nothing", Value()); }), 3265);
}

TEST(RecordsetEditTest, DuplicateKeyFailsAndLeavesTheEditPending) {
  TestDb test;
  testing::FillItems(test, 3);
  auto rs = test.Open("Items");
  rs->AddNew();
  rs->SetValue("K", Value::Integer(2));
  // The duplicate key raises 3022 and leaves the add pending, with EditMode 1. Setting a free key
  // and calling Update again completes it, and EditMode returns to 0.
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), 3022);
  EXPECT_EQ(rs->EditMode(), 1);
  rs->SetValue("K", Value::Integer(4));
  rs->Update();
  EXPECT_EQ(rs->EditMode(), 0);
  EXPECT_EQ(rs->RecordCount(), 4);
}

TEST(RecordsetEditTest, DeletedRowRaisesUntilTheNextMoveLeavesIt) {
  TestDb test;
  testing::FillItems(test, 5);
  auto rs = test.Open("Items");
  ASSERT_TRUE(rs->FindFirst("K = 3"));
  // Delete leaves the set on the removed row, not at EOF. Reads, Edit and a second Delete raise
  // 3167 until a move.
  rs->Delete();
  EXPECT_EQ(ErrorOf([&] { rs->GetValue("K"); }), 3167);
  EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), 3167);
  EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), 3167);
  EXPECT_FALSE(rs->IsEOF());
  rs->MoveNext();
  EXPECT_EQ(Text(*rs, "K"), "4");
  rs->Delete();
  // Stepping back from the deleted K = 4 skips the deleted K = 3 and lands on K = 2.
  rs->MovePrevious();
  EXPECT_EQ(Text(*rs, "K"), "2");
  rs->MoveLast();
  rs->Delete();
  rs->MoveNext();
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_EQ(test.Column("SELECT K FROM Items"), (std::vector<std::string>{"1", "2"}));
}

TEST(RecordsetEditTest, EditingNeedsAnEditAndACurrentRow) {
  TestDb test;
  testing::FillItems(test, 1);
  auto rs = test.Open("Items");
  // Update and SetValue raise 3020 when no Edit or AddNew is pending.
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), 3020);
  EXPECT_EQ(ErrorOf([&] { rs->SetValue("A", Value::Integer(1)); }), 3020);
  rs->MoveNext();
  // With one row, MoveNext reaches EOF, where Edit and Delete raise 3021 for lack of a current
  // row.
  EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), 3021);
  rs->MoveFirst();
  rs->Edit();
  rs->SetValue("A", Value::Integer(5));
  rs->CancelUpdate();
  EXPECT_EQ(Text(*rs, "A"), "1");
  rs->Edit();
  // A move between Edit and Update drops the edit, so Update then raises 3020 as if Edit had never
  // been called.
  rs->MoveFirst();  // a move drops the pending edit
  EXPECT_EQ(ErrorOf([&] { rs->Update(); }), 3020);
}

TEST(RecordsetEditTest, ReadOnlyDatabaseTakesNoWrites) {
  TestDb test;
  testing::FillItems(test, 2);
  test.db->Close();
  // The file is closed and reopened with these arguments. The set then reports it cannot append
  // and raises 3027 for every write, while reads still work.
  auto db = Engine::Instance().DefaultWorkspace().OpenDatabase(test.path, false, true);
  auto rs = db->OpenRecordset("Items");
  EXPECT_FALSE(rs->CanAppend());
  EXPECT_EQ(ErrorOf([&] { rs->AddNew(); }), 3027);
  EXPECT_EQ(ErrorOf([&] { rs->Edit(); }), 3027);
  EXPECT_EQ(ErrorOf([&] { rs->Delete(); }), 3027);
  EXPECT_EQ(Text(*rs, "K"), "1");
}

TEST(RecordsetEditTest, AColumnListOpensUpdatable) {
  TestDb test;
  testing::FillStructure(test, {"DB1", "DB2"}, 3);
  test.Sql("UPDATE \"Structure P\" SET EUHi = 7");
  // Three members per block make 6 rows per block: the block row, m0 with x and y, m1 and m2. Two
  // blocks give the 12 rows counted below.
  auto rs = test.Open("SELECT [Data Type], [EUHi] FROM [Structure P]");
  EXPECT_EQ(rs->FieldCount(), 2);
  int rows = 0;
  for (; !rs->IsEOF(); rs->MoveNext(), ++rows) {
    rs->Edit();
    rs->SetValue("EUHi", Value::Double(0.0));
    rs->Update();
  }
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(test.Column("SELECT DISTINCT EUHi FROM \"Structure P\""), std::vector<std::string>{"0.0"});
  // Columns outside the select, such as Symbol Name, are left as they were by the updates.
  EXPECT_EQ(test.Column("SELECT count(*) FROM \"Structure P\" WHERE \"Symbol Name\" IS NOT NULL"),
            std::vector<std::string>{"12"});
}

TEST(RecordsetEditTest, WritesBelongToTheOperationScope) {
  TestDb test;
  auto rs = test.Open("Items");
  {
    OperationScope scope(test.db.get());
    rs->AddNew();
    rs->SetValue("K", Value::Integer(1));
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 1);
    // Inside the scope, the set's own count sees the added row, but a separate raw connection
    // still reads 0. After the scope ends, the row is visible there.
    EXPECT_EQ(testing::RawQuery(test.path, "SELECT count(*) FROM Items"), std::vector<std::string>{"0"});
  }
  EXPECT_EQ(testing::RawQuery(test.path, "SELECT count(*) FROM Items"), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace tf::dao
