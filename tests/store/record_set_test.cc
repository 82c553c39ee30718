// The record classes: rows round-trip, and Update writes exactly the
// columns whose members changed or were marked.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "store/block_record_set.h"
#include "store/bounds_record_set.h"
#include "store/connection_record_set.h"
#include "store/lookup_table.h"
#include "store/resource_record_set.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "temp_tag_file.h"
#include "tfplatform/dao/dao_error.h"

namespace {

using tf::dao::DaoError;
using tf::dao::ErrorNumber;

class RecordSetTest : public testing::Test {
 protected:
  // Writes `row` through one record set and reads it back through another,
  // forward-only one.
  template <class RecordSet>
  void ExpectRoundTrip(const std::string& table, const typename RecordSet::RowType& row) {
    SCOPED_TRACE(table);
    RecordSet writer(&file_.db());
    ASSERT_EQ(writer.CreateTable(table), S_OK);
    writer.Open(store::Bracketed(table));
    writer.AddNew();
    static_cast<typename RecordSet::RowType&>(writer) = row;
    writer.Update();

    RecordSet reader(&file_.db());
    EXPECT_EQ(static_cast<const typename RecordSet::RowType&>(reader), typename RecordSet::RowType{});
    reader.Open("SELECT * FROM " + store::Bracketed(table), true);
    ASSERT_FALSE(reader.IsEOF());
    EXPECT_EQ(static_cast<const typename RecordSet::RowType&>(reader), row);
    reader.MoveNext();
    EXPECT_TRUE(reader.IsEOF());
  }

  void AddSymbol(CTagListRecordSet& tagList, const std::string& name, const std::string& address) {
    tagList.AddNew();
    tagList.m_SymbolName = name;
    tagList.m_Address = address;
    tagList.m_Access = 2;
    tagList.m_EUHi = 10.0;
    tagList.m_Updated = 1;
    tagList.Update();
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
  ExpectRoundTrip<CStructureRecordSet>("Structure PLC1",
                                       {2147483647, 3, text, 128, "UDT", 256, -8, 2, "---", "S1", 1, 2, 1.5, -1.5, 1});
  ExpectRoundTrip<CBoundsRecordSet>("Bounds PLC1", {7, 255, -32768, 32767});
  ExpectRoundTrip<CBlockRecordSet>("Block PLC1", {"FB12", text.substr(0, 8), stamp});
  ExpectRoundTrip<CConnectionRecordSet>("Connection PLC1", {"S1\\CP1", "True"});
}

TEST_F(RecordSetTest, TheLookupTableLeavesItsIndexToTheEngine) {
  CLookupTable lookup(&file_.db());
  ASSERT_EQ(lookup.CreateTable("Lookup Table"), S_OK);
  lookup.Open("SELECT * FROM [Lookup Table]");
  for (const char* name : {"A", "B"}) {
    lookup.AddNew();
    lookup.m_ElementName = name;
    lookup.Update();
  }
  lookup.Requery();
  EXPECT_EQ(lookup.m_ElementName, "A");
  const long first = lookup.Recordset().GetValue("Index").AsInteger();
  lookup.MoveNext();
  EXPECT_EQ(lookup.m_ElementName, "B");
  EXPECT_GT(lookup.Recordset().GetValue("Index").AsInteger(), first);
}

TEST_F(RecordSetTest, TheResourceRecordSetReadsTheResourceTableByDefault) {
  CResourceRecordSet resources(&file_.db());
  ASSERT_EQ(resources.CreateTable("Resource"), S_OK);
  resources.Open();
  EXPECT_TRUE(resources.IsEOF());
  resources.AddNew();
  resources.m_ResourceID = "PLC1";
  resources.Update();
  resources.Requery();
  EXPECT_EQ(resources.m_ResourceID, "PLC1");
}

TEST_F(RecordSetTest, OpeningOverATableWithoutABoundColumnFails) {
  CBlockRecordSet block(&file_.db());
  ASSERT_EQ(block.CreateTable("Block PLC1"), S_OK);
  CTagListRecordSet tagList(&file_.db());
  try {
    tagList.Open("[Block PLC1]");
    FAIL() << "opened";
  } catch (const DaoError& error) {
    EXPECT_EQ(error.Number(), ErrorNumber::kItemNotFound);
  }
  EXPECT_FALSE(tagList.IsOpen());
  EXPECT_THROW(tagList.Open("[Tag List PLC9]"), DaoError);
}

// How Update treats the Address member. Between Edit and Update another path
// changes the stored Address to "other": a column Update does not write
// keeps "other".
struct WriteCase {
  const char* what;
  std::function<void(CTagListRecordSet&)> change;
  bool storedNull;
  std::string stored;  // when not null
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class UpdateWriteTest : public RecordSetTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(UpdateWriteTest, WritesOnlyChangedOrMarkedColumns) {
  CTagListRecordSet tagList(&file_.db());
  ASSERT_EQ(tagList.CreateTable("Tag List P"), S_OK);
  tagList.Open("SELECT * FROM [Tag List P]");
  AddSymbol(tagList, "Motor", "A1");
  tagList.Requery();

  tagList.Edit();
  file_.db().Execute("UPDATE [Tag List P] SET [Address] = 'other', [Access] = 1 WHERE [Symbol Name] = 'Motor'");
  GetParam().change(tagList);
  tagList.Update();
  EXPECT_EQ(tagList.m_SymbolName, "Motor");  // the edited row is current again, re-read

  CTagListRecordSet reader(&file_.db());
  reader.Open("SELECT * FROM [Tag List P] WHERE [Symbol Name] = 'Motor'", true);
  ASSERT_FALSE(reader.IsEOF());
  EXPECT_EQ(reader.IsFieldNull(&CTagListRecordSet::m_Address), GetParam().storedNull);
  EXPECT_EQ(reader.Recordset().GetValue("Address").IsNull(), GetParam().storedNull);
  if (!GetParam().storedNull) {
    EXPECT_EQ(reader.m_Address, GetParam().stored);
  }
  // Access was never touched through the record set: the other path's value stays.
  EXPECT_EQ(reader.m_Access, 1);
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
                    r.m_Address = "A3";
                  },
                  false, "A3"},
        WriteCase{"emptied", [](CTagListRecordSet& r) { r.m_Address.clear(); }, true, ""},
        WriteCase{"all marked dirty and not null",
                  [](CTagListRecordSet& r) {
                    r.SetAllFieldsDirty();
                    r.SetAllFieldsNull(false);
                    r.m_Access = 1;  // so that the shared check of Access holds
                  },
                  false, "A1"}),
    [](const testing::TestParamInfo<WriteCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

TEST_F(RecordSetTest, ANumberMarkedNullIsStoredNull) {
  CTagListRecordSet tagList(&file_.db());
  ASSERT_EQ(tagList.CreateTable("Tag List P"), S_OK);
  tagList.Open("[Tag List P]");
  AddSymbol(tagList, "Motor", "A1");
  tagList.Requery();
  tagList.Edit();
  tagList.SetFieldNull(&CTagListRecordSet::m_EUHi);
  EXPECT_EQ(tagList.m_EUHi, 0.0);
  tagList.Update();
  EXPECT_TRUE(tagList.IsFieldNull(&CTagListRecordSet::m_EUHi));
  EXPECT_TRUE(tagList.Recordset().GetValue("EUHi").IsNull());
}

TEST_F(RecordSetTest, AddNewLeavesUntouchedColumnsNull) {
  CTagListRecordSet tagList(&file_.db());
  ASSERT_EQ(tagList.CreateTable("Tag List P"), S_OK);
  tagList.Open("[Tag List P]");
  tagList.AddNew();
  tagList.m_SymbolName = "Plain";
  tagList.m_DataType = 0;  // the value AddNew starts from: not a change
  tagList.Update();

  tagList.AddNew();
  tagList.SetAllFieldsDirty();
  tagList.SetAllFieldsNull(false);
  tagList.m_SymbolName = "Marked";
  tagList.Update();

  CTagListRecordSet reader(&file_.db());
  reader.Open("[Tag List P]", true);
  ASSERT_EQ(reader.m_SymbolName, "Marked");
  EXPECT_FALSE(reader.IsFieldNull(&CTagListRecordSet::m_DataType));
  EXPECT_FALSE(reader.IsFieldNull(&CTagListRecordSet::m_TimeStamp));  // a valid date zero
  EXPECT_TRUE(reader.IsFieldNull(&CTagListRecordSet::m_Address));     // an empty text is stored null
  reader.MoveNext();
  ASSERT_EQ(reader.m_SymbolName, "Plain");
  EXPECT_TRUE(reader.IsFieldNull(&CTagListRecordSet::m_DataType));
  EXPECT_TRUE(reader.IsFieldNull(&CTagListRecordSet::m_TimeStamp));
  EXPECT_EQ(reader.m_DataType, 0);
  EXPECT_EQ(reader.m_TimeStamp, 0.0);
}

TEST_F(RecordSetTest, MembersFollowTheCurrentRow) {
  CTagListRecordSet tagList(&file_.db());
  ASSERT_EQ(tagList.CreateTable("Tag List P"), S_OK);
  tagList.Open("[Tag List P]");
  AddSymbol(tagList, "A", "1");
  AddSymbol(tagList, "B", "2");
  tagList.Requery();
  ASSERT_TRUE(tagList.FindFirst("[Symbol Name] = 'B'"));
  EXPECT_EQ(tagList.m_Address, "2");

  // A find that matches nothing leaves the row and the members.
  EXPECT_FALSE(tagList.FindNext("[Symbol Name] = 'A'"));
  EXPECT_EQ(tagList.m_SymbolName, "B");

  // After AddNew and Update the row current before is current again.
  AddSymbol(tagList, "C", "3");
  EXPECT_EQ(tagList.m_SymbolName, "B");

  // Past the end the members are empty and null.
  tagList.MoveLast();
  EXPECT_EQ(tagList.m_SymbolName, "C");
  tagList.MoveNext();
  EXPECT_TRUE(tagList.IsEOF());
  EXPECT_EQ(tagList.m_SymbolName, "");
  EXPECT_EQ(tagList.m_EUHi, 0.0);
  EXPECT_TRUE(tagList.IsFieldNull(&CTagListRecordSet::m_SymbolName));

  tagList.MoveFirst();
  tagList.Delete();
  EXPECT_EQ(tagList.m_SymbolName, "");
  tagList.MoveNext();
  EXPECT_EQ(tagList.m_SymbolName, "B");
  EXPECT_EQ(tagList.GetRecordCount(), 2);
}

TEST_F(RecordSetTest, EditStartsFromTheRowAsItStandsNow) {
  CTagListRecordSet tagList(&file_.db());
  ASSERT_EQ(tagList.CreateTable("Tag List P"), S_OK);
  tagList.Open("[Tag List P]");
  AddSymbol(tagList, "Motor", "A1");
  tagList.Requery();
  file_.db().Execute("UPDATE [Tag List P] SET [Updated] = 0, [Address] = 'B1'");
  tagList.Edit();
  EXPECT_EQ(tagList.m_Address, "B1");
  // The same value as when the row was first read, but not as it stands now.
  tagList.m_Updated = 1;
  tagList.Update();
  CTagListRecordSet reader(&file_.db());
  reader.Open("[Tag List P]", true);
  EXPECT_EQ(reader.m_Updated, 1);
  EXPECT_EQ(reader.m_Address, "B1");
}

TEST_F(RecordSetTest, ACancelledEditRestoresTheMembers) {
  CTagListRecordSet tagList(&file_.db());
  ASSERT_EQ(tagList.CreateTable("Tag List P"), S_OK);
  tagList.Open("[Tag List P]");
  AddSymbol(tagList, "Motor", "A1");
  tagList.Requery();
  tagList.Edit();
  tagList.m_Address = "changed";
  tagList.CancelUpdate();
  EXPECT_EQ(tagList.m_Address, "A1");
  EXPECT_THROW(tagList.Update(), DaoError);
}

TEST_F(RecordSetTest, AFailedUpdateLeavesTheEditPending) {
  CTagListRecordSet tagList(&file_.db());
  ASSERT_EQ(tagList.CreateTable("Tag List P"), S_OK);
  tagList.Open("[Tag List P]");
  AddSymbol(tagList, "Motor", "A1");
  tagList.AddNew();
  tagList.m_SymbolName = "MOTOR";  // the same key, compared without regard to case
  try {
    tagList.Update();
    FAIL() << "stored a duplicate key";
  } catch (const DaoError& error) {
    EXPECT_EQ(error.Number(), ErrorNumber::kDuplicateKey);
  }
  tagList.m_SymbolName = "Pump";
  tagList.Update();
  EXPECT_EQ(tagList.GetRecordCount(), 2);
}

TEST_F(RecordSetTest, MarkingAMemberThatIsNotBoundFails) {
  CTagListRecordSet tagList(&file_.db());
  EXPECT_THROW(tagList.SetFieldDirty(static_cast<std::string store::TagListRow::*>(nullptr)), DaoError);
}

}  // namespace
