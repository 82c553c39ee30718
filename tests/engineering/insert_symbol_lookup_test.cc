// InsertSymbol into the first of many blocks: every row behind the new
// member moves up by one with its Bounds rows, and the Lookup Table made
// afterwards holds exactly the entries it held before and the new member's.
#include <string>

#include "tests/engineering/block_fixture.h"
#include "tests/support/automation_arrays.h"
#include "tfserver/constants.h"
#include "tfserver/update.h"

namespace tfs::engineering_test {
namespace {

using test_support::LongArray;
using test_support::VariantArray;

constexpr int kBlocks = 100;
constexpr int kRowsPerBlock = 12;

// Block b's symbol and tree from ID 1 + 12 b: its level-1 row, eight WORD
// members 16 bits apart (every third an array), and a structure of two BOOL
// members.
std::string BlockRowsSql(int b) {
  const int first = 1 + kRowsPerBlock * b;
  const std::string name = "B" + std::to_string(b);
  std::string sql =
      "INSERT INTO [Tag List PLC1]([Symbol Name], [Data Type], [Block Type], Address, Access, Visible) "
      "VALUES ('" +
      name + "', 25, 'DB" + std::to_string(b) + "', 'DB" + std::to_string(b + 1) + "', 3, 2);";
  auto member = [&](int id, int level, const std::string& member_name, int type, const char* block_type, int size,
                    int offset, int dims) {
    sql += "INSERT INTO [Structure PLC1] VALUES (" + std::to_string(id) + ", " + std::to_string(level) + ", '" +
           member_name + "', " + std::to_string(type) + ", " + block_type + ", " + std::to_string(size) + ", " +
           std::to_string(offset) + ", " + std::to_string(dims) + ", NULL, NULL, 3, 2, 0, 0, 1);";
  };
  member(first, 1, name, 64, "'DB'", 0, 0, 0);
  for (int k = 0; k < 8; ++k) {
    const bool array = k % 3 == 0;
    member(first + 1 + k, 2, "v" + std::to_string(k), 4, "NULL", 16, 16 * k, array ? 1 : 0);
    if (array) {
      sql +=
          "INSERT INTO [Bounds PLC1] VALUES (" + std::to_string(first + 1 + k) + ", 1, 0, " + std::to_string(k) + ");";
    }
  }
  member(first + 9, 2, "s", 32, "'UDT'", 32, 128, 0);
  member(first + 10, 3, "x", 1, "NULL", 1, 0, 0);
  member(first + 11, 3, "y", 1, "NULL", 1, 1, 0);
  return sql;
}

class InsertSymbolLookupTest : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    std::string sql = "BEGIN;";
    for (int b = 0; b < kBlocks; ++b) sql += BlockRowsSql(b);
    sql += "COMMIT;";
    ASSERT_EQ(Raw(sql), "");
    // A block object for its container; its tree comes last.
    block_ = AddBlock("DB", "Tank");
    ASSERT_TRUE(block_);
    root_ = InterfaceOf(block_.Get());
    ASSERT_EQ(server_->QueryInterface(IID_IUpdate2, update_.PutVoid()), S_OK);
  }
  void TearDown() override {
    update_.Reset();
    root_.Reset();
    block_.Reset();
    BlockTest::TearDown();
  }

  // The Lookup Table made anew, one "name|runtime name|server" per entry.
  std::string LookupEntries() {
    EXPECT_EQ(update_->CreateLookUpTable(), S_OK) << LastFailure();
    return Raw("SELECT ElementName || '|' || AbsoluteAddress || '|' || Server FROM [Lookup Table] ORDER BY 1");
  }

  tf::ComPtr<ITFBlock2> block_;
  tf::ComPtr<ITFInterface2> root_;
  tf::ComPtr<IUpdate2> update_;
};

TEST_F(InsertSymbolLookupTest, TheRowsBehindMoveUpAndTheLookupTableGainsOneEntry) {
  const std::string entries_before = LookupEntries();
  ASSERT_NE(entries_before, "");
  // The rows as they must stand after a member goes in at ID 4 (between v1
  // and v2 of the first block).
  const std::string columns = "[Symbol Name], Level, [Data Type], [Block Type], Size, Offset, [Array Dims]";
  const std::string moved =
      Raw("SELECT CASE WHEN ID >= 4 THEN ID + 1 ELSE ID END, " + columns + " FROM [Structure PLC1] ORDER BY ID");
  const std::string moved_bounds =
      Raw("SELECT CASE WHEN ID >= 4 THEN ID + 1 ELSE ID END, Dimension, [Low Bound], [High Bound] FROM [Bounds PLC1] "
          "ORDER BY ID, Dimension");

  tf::Variant errors;
  ASSERT_EQ(root_->InsertSymbol(
                Text("PLC1\\B0\\w").Get(),
                *LongArray({ATTRIBUTE_OFFSET, ATTRIBUTE_DATATYPE, ATTRIBUTE_SIZE, ATTRIBUTE_ACCESS, ATTRIBUTE_VISIBLE}),
                *VariantArray({tf::Variant(LONG{24}), tf::Variant(LONG{TYPE_WORD}), tf::Variant(LONG{16}),
                               tf::Variant(LONG{3}), tf::Variant(LONG{2})}),
                errors.Put()),
            S_OK)
      << LastFailure();

  EXPECT_EQ(Raw("SELECT ID, " + columns + " FROM [Structure PLC1] WHERE ID <> 4 ORDER BY ID"), moved);
  EXPECT_EQ(Raw("SELECT ID, " + columns + " FROM [Structure PLC1] WHERE ID = 4"), "4|w|2|4|NULL|16|24|0;");
  EXPECT_EQ(Raw("SELECT ID, Dimension, [Low Bound], [High Bound] FROM [Bounds PLC1] ORDER BY ID, Dimension"),
            moved_bounds);

  const std::string entries_after = LookupEntries();
  const std::string added =
      Raw("SELECT ElementName || '|' || AbsoluteAddress || '|' || Server FROM [Lookup Table] WHERE ElementName = "
          "'PLC1\\B0\\w'");
  ASSERT_NE(added, "");
  // Exactly the old entries and the new one, each once.
  std::string after_without_new = entries_after;
  after_without_new.erase(after_without_new.find(added), added.size());
  EXPECT_EQ(after_without_new, entries_before);
  // Byte 3 of the block, a word.
  EXPECT_NE(added.find(",W3{"), std::string::npos) << added;
}

}  // namespace
}  // namespace tfs::engineering_test
