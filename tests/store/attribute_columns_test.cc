// Writing remembered attributes into a new or an edited Tag List or
// Structure row.
#include "store/attribute_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "store/table_names.h"
#include "tests/store/resource_tables.h"
#include "tfserver/constants.h"

namespace tfs::store {
namespace {

// Fixture whose helpers each open a record set on the test file, put it in add or edit mode, let
// the function under test fill the row from RememberedAttributes, then call Update to write the
// row.
class AttributeColumnsTest : public ResourceTablesTest {
 protected:
  void InsertSymbol(const std::string& name, const RememberedAttributes& values) {
    CTagListRecordSet rows(&file_.Db());
    rows.Open("SELECT * FROM " + BracketedTableName(ResourceTable::kTagList, "P"));
    rows.AddNew();
    SetNewTagListRow(rows, name, values);
    rows.Update();
  }

  void EditSymbol(const std::string& name, const RememberedAttributes& values) {
    CTagListRecordSet rows(&file_.Db());
    // A fatal assertion here ends only this helper; the test keeps running, and its read-back
    // check then fails as well.
    rows.Open("SELECT * FROM [Tag List P] WHERE [Symbol Name] = '" + name + "'");
    ASSERT_FALSE(rows.IsEOF());
    rows.Edit();
    SetEditedTagListRow(rows, values);
    rows.Update();
  }

  void EditMember(LONG id, const RememberedAttributes& values) {
    CStructureRecordSet rows(&file_.Db());
    rows.Open("SELECT * FROM [Structure P] WHERE [ID] = " + std::to_string(id));
    ASSERT_FALSE(rows.IsEOF());
    rows.Edit();
    SetEditedStructureRow(rows, values);
    rows.Update();
  }

  // Fixed column lists so that Raw's output can be compared by position: fields are joined by '|',
  // each row ends with ';', and an empty column reads NULL.
  static constexpr const char* kSymbolColumns =
      "SELECT [Symbol Name], [Data Type], [Block Type], Address, Source, [Time Stamp], Connection, Access, Visible, "
      "EUHi, EULo, Updated FROM [Tag List P]";
  static constexpr const char* kMemberColumns =
      "SELECT ID, Level, [Symbol Name], [Data Type], [Block Type], Size, Offset, [Array Dims], Address, Connection, "
      "Access, Visible, EUHi, EULo, Updated FROM [Structure P]";
};

// The empty set leaves every remembered column NULL, yet Updated comes back 1 on both rows. For
// Full, Data Type 0x105 keeps its low byte, 0x105 & 0xFF = 5. The empty address is stored as NULL,
// 1e39 is stored as given, and size is dropped.
TEST_F(AttributeColumnsTest, ANewSymbolRowHoldsOnlyTheRememberedColumns) {
  InsertSymbol("Bare", {});
  RememberedAttributes values;
  values.data_type = 0x105;  // the low 8 bits: INT
  values.access = 0;
  values.address = "";
  values.connection = "S1";
  values.time_stamp = 38710.5;
  values.eu_high = 1e39;  // a new row takes the range as given
  values.block_type = "FB1";
  values.visible = 2;
  values.size = 16;  // no Tag List column
  InsertSymbol("Full", values);
  // ORDER BY 1 sorts on Symbol Name, so Bare comes before Full.
  EXPECT_EQ(Raw(std::string(kSymbolColumns) + " ORDER BY 1"),
            "Bare|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|1;"
            "Full|5|FB1|NULL|NULL|38710.5|S1|0|2|1.0e+39|NULL|1;");
}

// Array Dims is written as the number of low and high bound pairs. With only low bounds it is 0;
// with two low bounds and three high bounds it is 2.
TEST_F(AttributeColumnsTest, ANewMemberRowCountsItsDimensionsOnlyWithBothBounds) {
  RememberedAttributes values;
  values.data_type = TYPE_WORD;
  values.offset = 0;
  values.low_bounds = std::vector<LONG>{0, 1};
  {
    CStructureRecordSet rows(&file_.Db());
    rows.Open("SELECT * FROM [Structure P]");
    rows.AddNew();
    SetNewStructureRow(rows, 0, 3, "low only", values);
    rows.Update();
    // The same values are reused, so the second row keeps the WORD type, offset 0 and the two low
    // bounds, and gains three high bounds.
    values.high_bounds = std::vector<LONG>{9, 3, 7};
    values.time_stamp = 1.0;  // no Structure column
    values.eu_low = -1.0;
    rows.AddNew();
    SetNewStructureRow(rows, 5, 2, "both", values);
    rows.Update();
  }
  EXPECT_EQ(Raw(std::string(kMemberColumns) + " ORDER BY ID"),
            "0|3|low only|4|NULL|NULL|0|0|NULL|NULL|NULL|NULL|NULL|NULL|1;"
            "5|2|both|4|NULL|NULL|0|2|NULL|NULL|NULL|NULL|NULL|-1.0|1;");
}

// One edit of a row whose Data Type starts as stored_type and whose range starts as EUHi 7, EULo
// -3. An unset optional is not remembered.
struct RangeCase {
  const char* label;
  BYTE stored_type;
  std::optional<LONG> new_type;
  std::optional<double> eu_low;
  std::optional<double> eu_high;
  const char* expected;  // Data Type|EUHi|EULo
};

// The written range is clamped to the limits of the row's Data Type as it stands after the edit.
// On INT, -40000 becomes -32768; on WORD, 100000 becomes 65535; after a change to BYTE, -1 and 300
// become 0 and 255. A bound that is not written keeps its stored value.
TEST_F(AttributeColumnsTest, AnEditedRowKeepsItsRangeWithinItsDataType) {
  const RangeCase cases[] = {
      {"EULo below INT", TYPE_INT, {}, -40000.0, {}, "5|7.0|-32768.0"},
      {"EUHi above WORD", TYPE_WORD, {}, {}, 100000.0, "4|65535.0|-3.0"},
      {"EULo below BYTE", TYPE_BYTE, {}, -5.0, {}, "2|7.0|0.0"},
      {"REAL and its range in one write", TYPE_INT, TYPE_REAL, {}, 1e39, "8|3.40282346638529e+38|-3.0"},
      {"the Data Type after the edit", TYPE_REAL, TYPE_BYTE, -1.0, 300.0, "2|255.0|0.0"},
      {"within the range", TYPE_DINT, {}, -1.5, 1e6, "7|1000000.0|-1.5"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from one fresh row with Updated 0, so the later Updated check shows that
    // the edit set it to 1.
    Raw("DELETE FROM [Tag List P]; INSERT INTO [Tag List P]([Symbol Name], [Data Type], Address, EUHi, EULo, Updated) "
        "VALUES('S', " +
        std::to_string(c.stored_type) + ", 'MW0', 7, -3, 0)");
    RememberedAttributes values;
    values.data_type = c.new_type;
    values.eu_low = c.eu_low;
    values.eu_high = c.eu_high;
    EditSymbol("S", values);
    EXPECT_EQ(Raw("SELECT [Data Type], EUHi, EULo FROM [Tag List P]"), std::string(c.expected) + ";");
    EXPECT_EQ(Raw("SELECT Address, Updated FROM [Tag List P]"), "MW0|1;");
    // The expected strings show REAL's limit rounded. This IN compares the stored EUHi exactly, so
    // a value only close to 3.4028234663852886e38 would give 0.
    EXPECT_EQ(Raw("SELECT EUHi IN (3.4028234663852886e38, 65535, 255, 1e6, 7) FROM [Tag List P]"), "1;");
  }
}

TEST_F(AttributeColumnsTest, AnEditedRowWritesOnlyWhatWasRemembered) {
  // Fills all twelve columns by position: Data Type 4, Block Type FB, Address MW0, Source 1, Time
  // Stamp 100.5, Connection C, Access 3, Visible 2, EUHi 10, EULo 0, Updated 0.
  Raw("INSERT INTO [Tag List P] VALUES('S', 4, 'FB', 'MW0', 1, 100.5, 'C', 3, 2, 10, 0, 0)");
  RememberedAttributes values;
  values.address = "";
  values.access = 0x101;
  values.time_stamp = 38710.25;
  EditSymbol("S", values);
  // Only Address, Access and Time Stamp change: the empty address becomes NULL and Access 0x101
  // keeps its low byte, 1. The rest stay as inserted, and Updated becomes 1.
  EXPECT_EQ(Raw(kSymbolColumns), "S|4|FB|NULL|1|38710.25|C|1|2|10.0|0.0|1;");

  AddMembers(1, 3);
  // Makes member 2 a STRING with one dimension, size 8, a zero range and Updated 0.
  Raw("UPDATE [Structure P] SET [Data Type] = 19, [Array Dims] = 1, Size = 8, EUHi = 0, EULo = 0, Updated = 0 "
      "WHERE ID = 2");
  RememberedAttributes member;
  member.eu_high = 5.0;  // a STRING has no range
  member.size = 32;
  member.offset = 0;
  member.low_bounds = std::vector<LONG>{1, 2, 3};
  member.visible = 1;
  EditMember(2, member);
  // With low bounds but no high bounds, the stored Array Dims of 1 is left as it was. Size, offset
  // and visible are written, and EUHi stays 0.0.
  EXPECT_EQ(Raw(std::string(kMemberColumns) + " WHERE ID = 2"), "2|2|m2|19|NULL|32|0|1|NULL|NULL|NULL|1|0.0|0.0|1;");
  member.high_bounds = std::vector<LONG>{4, 5, 6};
  member.data_type = TYPE_STRUCT;
  member.block_type = "UDT";
  EditMember(2, member);
  // Three high bounds against three low bounds set Array Dims to 3, and the new type and block
  // type are written.
  EXPECT_EQ(Raw(std::string(kMemberColumns) + " WHERE ID = 2"), "2|2|m2|32|UDT|32|0|3|NULL|NULL|NULL|1|0.0|0.0|1;");
}

}  // namespace
}  // namespace tfs::store
