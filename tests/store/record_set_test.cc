// The record classes: rows round-trip, and Update writes exactly the
// columns whose members changed or were marked.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/connection_record_set.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tests/store/temp_tag_file.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/engine.h"

namespace tfs {

namespace {

using tf::dao::DaoError;
using tf::dao::ErrorNumber;

// Each test gets its own fixture object and so its own TempTagFile, whose database every record
// set in that test shares.
class RecordSetTest : public testing::Test {
 protected:
  // Writes `row` through one record set and reads it back through another,
  // forward-only one.
  template <class RecordSet>
  void ExpectRoundTrip(const std::string& table, const typename RecordSet::RowType& row) {
    // One test calls this for seven tables, so failures are tagged with the table they came from.
    SCOPED_TRACE(table);
    RecordSet writer(&file_.Db());
    ASSERT_EQ(writer.CreateTable(table), S_OK);
    writer.Open(store::Bracketed(table));
    writer.AddNew();
    // The record set derives from its row type, so assigning through the base sets every bound
    // member at once; members left at the values AddNew starts from are stored null, which reads
    // back as the same default, so the comparison still holds.
    static_cast<typename RecordSet::RowType&>(writer) = row;
    writer.Update();

    RecordSet reader(&file_.Db());
    // Before Open the members hold a default-constructed row.
    EXPECT_EQ(static_cast<const typename RecordSet::RowType&>(reader), typename RecordSet::RowType{});
    reader.Open("SELECT * FROM " + store::Bracketed(table), true);
    ASSERT_FALSE(reader.IsEOF());
    EXPECT_EQ(static_cast<const typename RecordSet::RowType&>(reader), row);
    // Exactly one row was written, so one step reaches the end.
    reader.MoveNext();
    EXPECT_TRUE(reader.IsEOF());
  }

  // Access 2 and EUHi 10.0 are the values UpdateWriteTest later checks against: Access is changed
  // by another path, EUHi by none.
  void AddSymbol(CTagListRecordSet& tag_list, const std::string& name, const std::string& address) {
    tag_list.AddNew();
    tag_list.m_SymbolName = name;
    tag_list.m_Address = address;
    tag_list.m_Access = 2;
    tag_list.m_EUHi = 10.0;
    tag_list.m_Updated = 1;
    tag_list.Update();
  }

  TempTagFile file_;
};

TEST_F(RecordSetTest, EveryRecordClassRoundTripsARow) {
  const std::string text = "O'Neil|x \xC3\xA9\xE2\x82\xAC";  // quote, bar and multibyte characters
  const double stamp = 38710.336805555555;                   // 24 December 2005, 08:05

  ExpectRoundTrip<CResourceRecordSet>(
      "Resource", {"PLC1", "<Symbolic>", "host", stamp, text, "@inst", "Tessaro Net 1.0", "True", "False"});
  ExpectRoundTrip<CLookupTable>("Lookup Table",
                                {std::string(600, 'e') + "\\x", "_DB5,W2{accessrights:=RW}", "@TessaroNet"});
  ExpectRoundTrip<CTagListRecordSet>("Tag List PLC1",
                                     {text, 25, "FB1", "DB5,W2", 3, stamp, "S1\\CP1", 3, 2, 100.5, -1e300, 1});
  // 2147483647 is the largest LONG, and -8 checks that negative offsets survive.
  ExpectRoundTrip<CStructureRecordSet>("Structure PLC1",
                                       {2147483647, 3, text, 128, "UDT", 256, -8, 2, "---", "S1", 1, 2, 1.5, -1.5, 1});
  // 255, -32768 and 32767 are the limits of a BYTE and a SHORT.
  ExpectRoundTrip<CBoundsRecordSet>("Bounds PLC1", {7, 255, -32768, 32767});
  // The first eight bytes of text are "O'Neil|x", which stop before the multibyte characters.
  ExpectRoundTrip<CBlockRecordSet>("Block PLC1", {"FB12", text.substr(0, 8), stamp});
  ExpectRoundTrip<CConnectionRecordSet>("Connection PLC1", {"S1\\CP1", "True"});
}

// No member binds the Index column; the engine fills it in, and its values rise with the order of
// insertion.
TEST_F(RecordSetTest, TheLookupTableLeavesItsIndexToTheEngine) {
  CLookupTable lookup(&file_.Db());
  ASSERT_EQ(lookup.CreateTable("Lookup Table"), S_OK);
  lookup.Open("SELECT * FROM [Lookup Table]");
  for (const char* name : {"A", "B"}) {
    lookup.AddNew();
    lookup.m_ElementName = name;
    lookup.Update();
  }
  // Requery makes the first row, A, current; the members follow it.
  lookup.Requery();
  EXPECT_EQ(lookup.m_ElementName, "A");
  // Index is read from the underlying recordset because no member is bound to it.
  const long first = lookup.Recordset().GetValue("Index").AsInteger();
  lookup.MoveNext();
  EXPECT_EQ(lookup.m_ElementName, "B");
  EXPECT_GT(lookup.Recordset().GetValue("Index").AsInteger(), first);
}

TEST_F(RecordSetTest, TheResourceRecordSetReadsTheResourceTableByDefault) {
  CResourceRecordSet resources(&file_.Db());
  ASSERT_EQ(resources.CreateTable("Resource"), S_OK);
  // Open with no argument reads the Resource table; the new table starts empty.
  resources.Open();
  EXPECT_TRUE(resources.IsEOF());
  resources.AddNew();
  resources.m_ResourceID = "PLC1";
  resources.Update();
  resources.Requery();
  EXPECT_EQ(resources.m_ResourceID, "PLC1");
}

// The Block table lacks the columns CTagListRecordSet binds, so Open throws kItemNotFound and
// leaves the set closed; a table that does not exist also throws.
TEST_F(RecordSetTest, OpeningOverATableWithoutABoundColumnFails) {
  CBlockRecordSet block(&file_.Db());
  ASSERT_EQ(block.CreateTable("Block PLC1"), S_OK);
  CTagListRecordSet tag_list(&file_.Db());
  try {
    tag_list.Open("[Block PLC1]");
    FAIL() << "opened";
  } catch (const DaoError& error) {
    EXPECT_EQ(error.Number(), ErrorNumber::kItemNotFound);
  }
  EXPECT_FALSE(tag_list.IsOpen());
  EXPECT_THROW(tag_list.Open("[Tag List PLC9]"), DaoError);
}

// How Update treats the Address member. Between Edit and Update another path
// changes the stored Address to "other": a column Update does not write
// keeps "other".
struct WriteCase {
  const char* what;
  // Applied to the record set between Edit and Update.
  std::function<void(CTagListRecordSet&)> change;
  // Whether the stored Address is expected to be null.
  bool stored_null;
  std::string stored;  // when not null
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class UpdateWriteTest : public RecordSetTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(UpdateWriteTest, WritesOnlyChangedOrMarkedColumns) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("SELECT * FROM [Tag List P]");
  AddSymbol(tag_list, "Motor", "A1");
  // Requery makes Motor the current row, so that Edit has a row to edit.
  tag_list.Requery();

  tag_list.Edit();
  // Runs after Edit read the row, so Address "A1" and Access 2 are what the members hold.
  file_.Db().Execute("UPDATE [Tag List P] SET [Address] = 'other', [Access] = 1 WHERE [Symbol Name] = 'Motor'");
  GetParam().change(tag_list);
  // A member is written only when it differs from the value Edit read or was marked: "A1" equals
  // that value and leaves "other", while a dirty mark writes "A1" over it.
  tag_list.Update();
  EXPECT_EQ(tag_list.m_SymbolName, "Motor");  // the edited row is current again, re-read

  CTagListRecordSet reader(&file_.Db());
  reader.Open("SELECT * FROM [Tag List P] WHERE [Symbol Name] = 'Motor'", true);
  ASSERT_FALSE(reader.IsEOF());
  // Checked both through the member's null flag and through the raw column value.
  EXPECT_EQ(reader.IsFieldNull(&CTagListRecordSet::m_Address), GetParam().stored_null);
  EXPECT_EQ(reader.Recordset().GetValue("Address").IsNull(), GetParam().stored_null);
  if (!GetParam().stored_null) {
    EXPECT_EQ(reader.m_Address, GetParam().stored);
  }
  // Access was never touched through the record set: the other path's value stays.
  EXPECT_EQ(reader.m_Access, 1);
  // 10.0 is what AddSymbol stored; nothing else changed EUHi.
  EXPECT_EQ(reader.m_EUHi, 10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateWriteTest,
    testing::Values(
        WriteCase{"untouched", [](CTagListRecordSet&) {}, false, "other"},
        WriteCase{"same value", [](CTagListRecordSet& r) { r.m_Address = "A1"; }, false, "other"},
        WriteCase{"new value", [](CTagListRecordSet& r) { r.m_Address = "A2"; }, false, "A2"},
        WriteCase{"marked dirty", [](CTagListRecordSet& r) { r.SetFieldDirty(&CTagListRecordSet::m_Address); }, false,
                  "A1"},
        WriteCase{"marked null", [](CTagListRecordSet& r) { r.SetFieldNull(&CTagListRecordSet::m_Address); }, true, ""},
        WriteCase{"marked null, then assigned",
                  [](CTagListRecordSet& r) {
                    r.SetFieldNull(&CTagListRecordSet::m_Address);
                    // Assigning after the null mark clears it, so "A3" is stored rather than null.
                    r.m_Address = "A3";
                  },
                  false, "A3"},
        WriteCase{"emptied", [](CTagListRecordSet& r) { r.m_Address.clear(); }, true, ""},
        WriteCase{"all marked dirty and not null",
                  [](CTagListRecordSet& r) {
                    r.SetAllFieldsDirty();
                    r.SetAllFieldsNull(false);
                    // With every member marked, Access is written too; without this line it would
                    // store the 2 that Edit read instead of the other path's 1.
                    r.m_Access = 1;  // so that the shared check of Access holds
                  },
                  false, "A1"}),
    [](const testing::TestParamInfo<WriteCase>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so every other character is
      // dropped: "marked null, then assigned" becomes "markednullthenassigned".
      for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

TEST_F(RecordSetTest, ANumberMarkedNullIsStoredNull) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  AddSymbol(tag_list, "Motor", "A1");
  tag_list.Requery();
  tag_list.Edit();
  tag_list.SetFieldNull(&CTagListRecordSet::m_EUHi);
  // Marking a number null sets its member to zero at once, before Update.
  EXPECT_EQ(tag_list.m_EUHi, 0.0);
  tag_list.Update();
  EXPECT_TRUE(tag_list.IsFieldNull(&CTagListRecordSet::m_EUHi));
  EXPECT_TRUE(tag_list.Recordset().GetValue("EUHi").IsNull());
}

TEST_F(RecordSetTest, AddNewLeavesUntouchedColumnsNull) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  tag_list.AddNew();
  tag_list.m_SymbolName = "Plain";
  tag_list.m_DataType = 0;  // the value AddNew starts from: not a change
  tag_list.Update();

  tag_list.AddNew();
  // Marking every member dirty and not null stores the values AddNew starts from instead of null,
  // except an empty text, which is still stored null.
  tag_list.SetAllFieldsDirty();
  tag_list.SetAllFieldsNull(false);
  tag_list.m_SymbolName = "Marked";
  tag_list.Update();

  CTagListRecordSet reader(&file_.Db());
  reader.Open("[Tag List P]", true);
  // The rows come back in Symbol Name order, so "Marked" precedes "Plain".
  ASSERT_EQ(reader.m_SymbolName, "Marked");
  EXPECT_FALSE(reader.IsFieldNull(&CTagListRecordSet::m_DataType));
  EXPECT_FALSE(reader.IsFieldNull(&CTagListRecordSet::m_TimeStamp));  // a valid date zero
  EXPECT_TRUE(reader.IsFieldNull(&CTagListRecordSet::m_Address));     // an empty text is stored null
  reader.MoveNext();
  ASSERT_EQ(reader.m_SymbolName, "Plain");
  // The unmarked columns are null, yet their members read as zero.
  EXPECT_TRUE(reader.IsFieldNull(&CTagListRecordSet::m_DataType));
  EXPECT_TRUE(reader.IsFieldNull(&CTagListRecordSet::m_TimeStamp));
  EXPECT_EQ(reader.m_DataType, 0);
  EXPECT_EQ(reader.m_TimeStamp, 0.0);
}

TEST_F(RecordSetTest, MembersFollowTheCurrentRow) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  AddSymbol(tag_list, "A", "1");
  AddSymbol(tag_list, "B", "2");
  tag_list.Requery();
  // FindFirst moves to the matching row, and its members are loaded.
  ASSERT_TRUE(tag_list.FindFirst("[Symbol Name] = 'B'"));
  EXPECT_EQ(tag_list.m_Address, "2");

  // A find that matches nothing leaves the row and the members.
  EXPECT_FALSE(tag_list.FindNext("[Symbol Name] = 'A'"));
  EXPECT_EQ(tag_list.m_SymbolName, "B");

  // After AddNew and Update the row current before is current again.
  AddSymbol(tag_list, "C", "3");
  EXPECT_EQ(tag_list.m_SymbolName, "B");

  // Past the end the members are empty and null.
  tag_list.MoveLast();
  EXPECT_EQ(tag_list.m_SymbolName, "C");
  tag_list.MoveNext();
  EXPECT_TRUE(tag_list.IsEOF());
  EXPECT_EQ(tag_list.m_SymbolName, "");
  EXPECT_EQ(tag_list.m_EUHi, 0.0);
  EXPECT_TRUE(tag_list.IsFieldNull(&CTagListRecordSet::m_SymbolName));

  tag_list.MoveFirst();
  // After Delete the members are empty until the next move; MoveNext goes on to B, and A's removal
  // leaves B and C.
  tag_list.Delete();
  EXPECT_EQ(tag_list.m_SymbolName, "");
  tag_list.MoveNext();
  EXPECT_EQ(tag_list.m_SymbolName, "B");
  EXPECT_EQ(tag_list.GetRecordCount(), 2);
}

// The row current before AddNew may be gone (deleted through this record
// set or by another path): the new row is still added, and the members show
// that there is no current row.
TEST_F(RecordSetTest, AnAddWhileTheCurrentRowIsGoneSucceeds) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  AddSymbol(tag_list, "A", "1");
  AddSymbol(tag_list, "B", "2");
  tag_list.Requery();
  // Deletes A, the first row after Requery, so no current row remains.
  tag_list.Delete();
  AddSymbol(tag_list, "C", "3");
  EXPECT_EQ(tag_list.m_SymbolName, "");
  EXPECT_TRUE(tag_list.IsFieldNull(&CTagListRecordSet::m_SymbolName));

  // B is made current, then removed behind the record set's back before D is added.
  ASSERT_TRUE(tag_list.FindFirst("[Symbol Name] = 'B'"));
  file_.Db().Execute("DELETE FROM [Tag List P] WHERE [Symbol Name] = 'B'");
  AddSymbol(tag_list, "D", "4");
  tag_list.AddNew();
  // An AddNew cancelled while the current row is gone goes back to empty members.
  tag_list.CancelUpdate();
  EXPECT_EQ(tag_list.m_SymbolName, "");
  // Moving on from the vanished B lands on C; A and B are gone, leaving C and D.
  tag_list.MoveNext();
  EXPECT_EQ(tag_list.m_SymbolName, "C");
  EXPECT_EQ(tag_list.GetRecordCount(), 2);
}

TEST_F(RecordSetTest, TheCurrentRowIsReadAgainAsItStandsNowOrFoundGone) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  // With no current row there is nothing to read, so it returns false.
  EXPECT_FALSE(tag_list.ReadCurrentRowAgain());  // an empty set
  AddSymbol(tag_list, "A", "1");
  AddSymbol(tag_list, "B", "2");
  tag_list.Requery();
  file_.Db().Execute("UPDATE [Tag List P] SET [Address] = 'changed'");
  // The members keep the value read at Requery until the row is read again.
  EXPECT_EQ(tag_list.m_Address, "1");
  ASSERT_TRUE(tag_list.ReadCurrentRowAgain());
  EXPECT_EQ(tag_list.m_Address, "changed");

  file_.Db().Execute("DELETE FROM [Tag List P] WHERE [Symbol Name] = 'A'");
  // The row was deleted by another statement: false, and the members are emptied.
  EXPECT_FALSE(tag_list.ReadCurrentRowAgain());
  EXPECT_EQ(tag_list.m_SymbolName, "");
  tag_list.MoveNext();
  ASSERT_TRUE(tag_list.ReadCurrentRowAgain());
  EXPECT_EQ(tag_list.m_SymbolName, "B");
  tag_list.Delete();
  EXPECT_FALSE(tag_list.ReadCurrentRowAgain());
  tag_list.MoveNext();
  EXPECT_TRUE(tag_list.IsEOF());
  EXPECT_FALSE(tag_list.ReadCurrentRowAgain());
}

// Another connection's delete is seen at once, not only when the record
// set next looks for other connections' commits.
TEST_F(RecordSetTest, TheCurrentRowReadAgainIsNeverOneAnotherConnectionDeleted) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  AddSymbol(tag_list, "A", "1");
  AddSymbol(tag_list, "B", "2");
  // A second connection to the same file, separate from the one the record set uses.
  std::unique_ptr<tf::dao::Database> other = tf::dao::Engine::Instance().DefaultWorkspace().OpenDatabase(file_.Path());
  for (const std::string name : {"A", "B"}) {
    ASSERT_TRUE(tag_list.FindFirst("[Symbol Name] = '" + name + "'"));
    ASSERT_TRUE(tag_list.ReadCurrentRowAgain());
    other->Execute("DELETE FROM [Tag List P] WHERE [Symbol Name] = '" + name + "'");
    EXPECT_FALSE(tag_list.ReadCurrentRowAgain()) << name;
    EXPECT_EQ(tag_list.m_SymbolName, "");
  }
}

TEST_F(RecordSetTest, EditStartsFromTheRowAsItStandsNow) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  AddSymbol(tag_list, "Motor", "A1");
  tag_list.Requery();
  file_.Db().Execute("UPDATE [Tag List P] SET [Updated] = 0, [Address] = 'B1'");
  // Edit re-reads the row, so the members show the "B1" and 0 stored by the other statement.
  tag_list.Edit();
  EXPECT_EQ(tag_list.m_Address, "B1");
  // The same value as when the row was first read, but not as it stands now.
  tag_list.m_Updated = 1;
  tag_list.Update();
  CTagListRecordSet reader(&file_.Db());
  reader.Open("[Tag List P]", true);
  // Updated is written because 1 differs from the 0 Edit read, even though it matches the value
  // first read.
  EXPECT_EQ(reader.m_Updated, 1);
  EXPECT_EQ(reader.m_Address, "B1");
}

TEST_F(RecordSetTest, ACancelledEditRestoresTheMembers) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  AddSymbol(tag_list, "Motor", "A1");
  tag_list.Requery();
  tag_list.Edit();
  tag_list.m_Address = "changed";
  tag_list.CancelUpdate();
  EXPECT_EQ(tag_list.m_Address, "A1");
  // After CancelUpdate no edit is pending, so Update throws.
  EXPECT_THROW(tag_list.Update(), DaoError);
}

TEST_F(RecordSetTest, AFailedUpdateLeavesTheEditPending) {
  CTagListRecordSet tag_list(&file_.Db());
  ASSERT_EQ(tag_list.CreateTable("Tag List P"), S_OK);
  tag_list.Open("[Tag List P]");
  AddSymbol(tag_list, "Motor", "A1");
  tag_list.AddNew();
  tag_list.m_SymbolName = "MOTOR";  // the same key, compared without regard to case
  try {
    tag_list.Update();
    FAIL() << "stored a duplicate key";
  } catch (const DaoError& error) {
    EXPECT_EQ(error.Number(), ErrorNumber::kDuplicateKey);
  }
  // The failed Update left the AddNew pending, so a new key and a second Update store the row,
  // making two rows.
  tag_list.m_SymbolName = "Pump";
  tag_list.Update();
  EXPECT_EQ(tag_list.GetRecordCount(), 2);
}

TEST_F(RecordSetTest, MarkingAMemberThatIsNotBoundFails) {
  CTagListRecordSet tag_list(&file_.Db());
  // A null member pointer names no bound column, so marking it throws.
  EXPECT_THROW(tag_list.SetFieldDirty(static_cast<std::string store::TagListRow::*>(nullptr)), DaoError);
}

}  // namespace

}  // namespace tfs
