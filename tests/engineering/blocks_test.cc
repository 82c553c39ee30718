// A resource's blocks collection and its block objects.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/engineering/block_fixture.h"
#include "tfplatform/com/variant.h"

namespace tfs::engineering_test {
namespace {

using BlocksTest = BlockTest;

// Add removes every blank and tab from the type, so " DB 10\t" is stored as "DB10". The tag name "
// Tank 1 " keeps its blanks in both the Block row and the level-1 Structure row, and that
// Structure row also carries the given size 128.
TEST_F(BlocksTest, AddWritesTheBlockRowAndTheTopLevelRowWithTheCleanedTypeAndTheGivenSize) {
  tf::ComPtr<ITFBlock2> block = AddBlock(" DB 10\t", " Tank 1 ", 128);
  EXPECT_EQ(BlockRows(), "DB10| Tank 1 |46372.5;");
  // In an empty Structure table the new top-level row takes ID 0, with level 1.
  EXPECT_EQ(StructureRows(), "0|1| Tank 1 |64|DB10|128|0|0|---|---|3|2|NULL|NULL|1;");
  EXPECT_EQ(Read(block.Get(), &ITFBlock2::get_BlockType), "DB10");
  EXPECT_EQ(Read(block.Get(), &ITFBlock2::get_TagName), " Tank 1 ");
  LONG size = 0;
  EXPECT_EQ(block->get_Size(&size), S_OK);
  EXPECT_EQ(size, 128);
  DATE stamp = 0;
  EXPECT_EQ(block->get_TimeStamp(&stamp), S_OK);
  EXPECT_EQ(stamp, kBlockDate);
  EXPECT_EQ(BlockCount(), 1);
  // Found by its name as a lookup cleans it, and by its index: the same object.
  for (const std::string name : {"DB 10", " DB10 ", "db10"}) {
    tf::ComPtr<ITFBlock2> found;
    // A name lookup applies the same folding of blanks and case as Add, so "DB 10", " DB10 " and
    // "db10" all reach the block. The pointer comparison shows the collection hands back the very
    // object Add returned, not a second one for the same row.
    ASSERT_EQ(ItemOf(*TextVariant(name).Get(), found), S_OK) << name;
    EXPECT_EQ(found.Get(), block.Get());
  }
  tf::ComPtr<ITFBlock2> first;
  // Integer keys count from 1, so index 1 reaches the only block; index 0 is refused in a later
  // test.
  ASSERT_EQ(ItemOf(*IndexVariant(1).Get(), first), S_OK);
  EXPECT_EQ(first.Get(), block.Get());
  tf::ComPtr<ITFResource2> owner;
  // The block reports the fixture's resource as its owner.
  ASSERT_EQ(block->get_Resource(owner.Put()), S_OK);
  EXPECT_EQ(owner.Get(), resource_.Get());
}

TEST_F(BlocksTest, AddRefusesBadInputWithAStatusAndWritesNothing) {
  tf::ComPtr<ITFBlock2> existing = AddBlock("DB10", "Tank", 8);
  // Both tables are saved as text here, so each refused case can be checked for leaving neither
  // table changed, not even by half a write.
  const std::string blocks_before = BlockRows();
  const std::string structure_before = StructureRows();
  struct Case {
    std::string label;
    std::string type;
    std::string tag;
    DATE date;
    HRESULT expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"blanks only", "  \t ", "T", kBlockDate, E_INVALIDARG},
      {"empty", "", "T", kBlockDate, E_INVALIDARG},
      {"existing", "DB10", "T", kBlockDate, E_DATABASEERROR},
      {"existing in other case", "db10", "T", kBlockDate, E_DATABASEERROR},
      {"existing with blanks", " D B 1 0 ", "T", kBlockDate, E_DATABASEERROR},
      {"type longer than its column", std::string(51, 'B'), "T", kBlockDate, E_DATABASEERROR},
      {"tag name longer than its column", "DB11", std::string(51, 't'), kBlockDate, E_DATABASEERROR},
      {"date not a number", "DB11", "T", nan, E_INVALIDARG},
      {"date infinite", "DB11", "T", inf, E_INVALIDARG},
      {"date after the year 9999", "DB11", "T", 2958466.0, E_INVALIDARG},
      {"date before the year 100", "DB11", "T", -657435.0, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // AddBlock checks the returned status against the case. A blank or empty type and a date
    // outside the allowed range give E_INVALIDARG. A type that folds to the existing "DB10" and
    // text longer than its column give E_DATABASEERROR. Every case leaves both tables and the
    // count as they were.
    AddBlock(c.type, c.tag, 4, c.expected, c.date);
    EXPECT_EQ(BlockRows(), blocks_before);
    EXPECT_EQ(StructureRows(), structure_before);
    EXPECT_EQ(BlockCount(), 1);
  }
  // The block there is untouched and the collection goes on working.
  EXPECT_EQ(Read(existing.Get(), &ITFBlock2::get_TagName), "Tank");
  // A 50-character tag name and the date 2958465.0, one below the refused 2958466.0, are both
  // accepted. So 50 characters fit the column and that date is still in range, and the earlier
  // refusals did not break the collection.
  AddBlock("DB11", std::string(50, 't'), 4, S_OK, 2958465.0);
  EXPECT_EQ(BlockCount(), 2);
}

TEST_F(BlocksTest, TheTopLevelRowTakesAnIdAboveEveryRowAndTheRowCount) {
  struct Case {
    std::string label;
    LONG first;  // raw member rows first..last before the Add (none when first > last)
    LONG last;
    std::string gap;  // an ID deleted from them
    LONG expected;
  };
  // The new ID is the greater of the highest ID plus 1 and the row count. For rows 1 to 41 that is
  // 42. Without row 6 there are 9 rows but the highest is 10, so the result is 11. Without row 1
  // the highest is still 10, so it is 11 again. An empty table gives 0.
  const std::vector<Case> cases = {
      {"an empty table", 1, 0, "", 0},
      {"rows 1 to 41", 1, 41, "", 42},
      {"rows 1 to 10 without 6", 1, 10, "6", 11},
      {"rows 1 to 10 without 1", 1, 10, "1", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both tables are emptied on each pass, so one case's rows cannot raise the next case's ID;
    // Raw returns "" when the statement succeeds.
    ASSERT_EQ(Raw("DELETE FROM [Structure PLC1]; DELETE FROM [Block PLC1]"), "");
    if (c.first <= c.last) RawMembers(c.first, c.last);
    if (!c.gap.empty()) {
      ASSERT_EQ(Raw("DELETE FROM [Structure PLC1] WHERE ID = " + c.gap), "");
    }
    AddBlock("DB1");
    // The only level-1 row is the one this Add wrote, because RawMembers rows are not level 1.
    EXPECT_EQ(Raw("SELECT ID FROM [Structure PLC1] WHERE Level = 1"), std::to_string(c.expected) + ";");
  }
}

TEST_F(BlocksTest, ItemRefusesWhatNamesNoReachableBlock) {
  EXPECT_EQ(BlockCount(), 0);
  AddBlock("DB1");
  std::vector<std::pair<std::string, tf::Variant>> cases;
  // 0 and -1 fall below the range that starts at 1, and 2 is one above Count.
  cases.emplace_back("0", IndexVariant(0));
  cases.emplace_back("-1", IndexVariant(-1));
  cases.emplace_back("Count + 1", IndexVariant(2));
  // A double key is refused even though its value is 1.0: only an integer key counts as an index.
  cases.emplace_back("double", tf::Variant(1.0));
  for (const auto& [label, key] : cases) {
    SCOPED_TRACE(label);
    tf::ComPtr<ITFBlock2> none;
    // Each refused key leaves the out pointer null.
    EXPECT_EQ(ItemOf(*key.Get(), none), E_INVALIDARG);
    EXPECT_FALSE(none);
  }
  tf::ComPtr<ITFBlock2> none;
  // A well-formed name that matches no block gets its own status, E_ENTRYNOTFOUND, not
  // E_INVALIDARG.
  EXPECT_EQ(ItemOf(*TextVariant("DB2").Get(), none), E_ENTRYNOTFOUND);
  EXPECT_FALSE(none);
}

TEST_F(BlocksTest, ABlockRowWithoutItsTopLevelRowIsCountedButNotReached) {
  // The row is written straight into the Block table, with no Structure row behind it.
  ASSERT_EQ(Raw("INSERT INTO [Block PLC1] ([Block Type], [Symbol Name]) VALUES ('DB7', 'Loose')"), "");
  // Count counts Block rows alone, but lookup by name or index and _NewEnum all need the block's
  // level-1 row, so each of them answers E_ENTRYNOTFOUND.
  EXPECT_EQ(BlockCount(), 1);
  for (const tf::Variant& key : {TextVariant("DB7"), IndexVariant(1)}) {
    tf::ComPtr<ITFBlock2> none;
    EXPECT_EQ(ItemOf(*key.Get(), none), E_ENTRYNOTFOUND);
    EXPECT_FALSE(none);
  }
  tf::ComPtr<IUnknown> enumerator;
  EXPECT_EQ(blocks_->_NewEnum(enumerator.Put()), E_ENTRYNOTFOUND);
  EXPECT_FALSE(enumerator);
  // A level-1 row of that type in another case, or a deeper row of that
  // exact type, is not its top-level row.
  ASSERT_EQ(Raw("INSERT INTO [Structure PLC1] (ID, Level, [Block Type]) VALUES (1, 1, 'db7'), (2, 2, 'DB7')"), "");
  tf::ComPtr<ITFBlock2> none;
  // The top-level row must match the type exactly in case and must be at level 1. Neither of the
  // rows just inserted qualifies, so lookup still fails.
  EXPECT_EQ(ItemOf(*TextVariant("DB7").Get(), none), E_ENTRYNOTFOUND);
}

TEST_F(BlocksTest, TheEnumeratorHandsOutEveryBlocksObject) {
  tf::ComPtr<ITFBlock2> made[3] = {AddBlock("DB1", "T1"), AddBlock("DB2", "T2"), AddBlock("DB3", "T3")};
  tf::ComPtr<IUnknown> unknown;
  ASSERT_EQ(blocks_->_NewEnum(unknown.Put()), S_OK);
  tf::ComPtr<IEnumVARIANT> enumerator;
  ASSERT_EQ(unknown.As(enumerator), S_OK);
  VARIANT items[3];
  ULONG fetched = 0;
  // Asking for exactly the number of blocks left returns S_OK and fills all three slots.
  ASSERT_EQ(enumerator->Next(3, items, &fetched), S_OK);
  ASSERT_EQ(fetched, 3U);
  for (int i = 0; i < 3; ++i) {
    tf::Variant item;
    *item.Put() = items[i];
    ASSERT_EQ(item->vt, VT_DISPATCH);
    // The enumerator hands out the objects Add returned, in the order they were added.
    EXPECT_EQ(static_cast<void*>(item->pdispVal), static_cast<void*>(made[i].Get()));
  }
  VARIANT more;
  // Once the end is reached, Next gives S_FALSE and sets the fetched count to 0.
  EXPECT_EQ(enumerator->Next(1, &more, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0U);
}

TEST_F(BlocksTest, ABlockTypeWithApostrophesAndBarsIsFoundByEveryOperation) {
  // An apostrophe, a doubled apostrophe and a bar must pass unchanged through every statement that
  // finds the block by its type.
  const std::string type = "O'Neil|DB''1";
  tf::ComPtr<ITFBlock2> block = AddBlock(type, "It's", 4);
  tf::ComPtr<ITFBlock2> found;
  ASSERT_EQ(ItemOf(*TextVariant(type).Get(), found), S_OK);
  EXPECT_EQ(found.Get(), block.Get());
  EXPECT_EQ(block->put_TagName(Text("Tank's").Get()), S_OK);
  EXPECT_EQ(Read(block.Get(), &ITFBlock2::get_TagName), "Tank's");
  EXPECT_EQ(block->put_TimeStamp(kBlockDate + 1), S_OK);
  EXPECT_EQ(block->put_Size(16), S_OK);
  LONG size = 0;
  EXPECT_EQ(block->get_Size(&size), S_OK);
  EXPECT_EQ(size, 16);
  EXPECT_EQ(block->Update(nullptr, Text("T'2").Get(), 32), S_OK);
  tf::ComPtr<ITFInterface2> root = InterfaceOf(block.Get());
  tf::Variant none;
  // Adding a member through the block's interface also has to find the top-level row by this type.
  EXPECT_EQ(root->AddTerminal(Text("a").Get(), 2, 0, 16, TYPE_INT, nullptr, *none.Get()), S_OK);
  EXPECT_EQ(block->Delete(), S_OK);
  // Delete empties both tables, so it reached the rows of this type as well.
  EXPECT_EQ(BlockRows(), "");
  EXPECT_EQ(StructureRows(), "");
}

TEST_F(BlocksTest, TheTopLevelRowIsTheOneOfTheBlocksTypeAndTagName) {
  // Another tool's rows ahead of the block's own: a level-1 row of the type
  // in another case, a member of that type, and a level-1 row of that type
  // under another symbol.
  ASSERT_EQ(Raw("INSERT INTO [Structure PLC1] (ID, Level, [Symbol Name], [Block Type], Size) VALUES "
                "(1, 1, 'Tank', 'db1', 1), (2, 2, 'Tank', 'DB1', 2), (3, 1, 'Other', 'DB1', 3)"),
            "");
  // With the highest ID 3 and 3 rows, the new row takes ID 4. Reading back the size 10 shows the
  // match needs exact type, level 1 and the tag name: row 1 ('db1'), row 2 (level 2) and row 3
  // ('Other') are all passed over.
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 10);
  LONG size = 0;
  ASSERT_EQ(block->get_Size(&size), S_OK);
  EXPECT_EQ(size, 10);
  // No level-1 row under the tag name: the first of the type.
  ASSERT_EQ(block->put_TagName(Text("Nobody").Get()), S_OK);
  ASSERT_EQ(block->get_Size(&size), S_OK);
  EXPECT_EQ(size, 3);
  ASSERT_EQ(block->put_Size(30), S_OK);
  // put_Size writes the same fallback row it reads: ID 3 becomes 30 while row 4 keeps 10.
  EXPECT_EQ(Raw("SELECT ID, Size FROM [Structure PLC1] ORDER BY ID"), "1|1;2|2;3|30;4|10;");
}

TEST_F(BlocksTest, TheTopLevelRowIndexIsMadeWithTheTableAndAddedToAnOlderFileOnOpen) {
  const std::string index = "__tf_x:Structure PLC1:LevelBlockType";
  const std::string query = "SELECT name FROM sqlite_master WHERE type = 'index' AND name = '" + index + "'";
  // The index is created together with the table.
  EXPECT_EQ(Raw(query), index + ";");
  ASSERT_EQ(server_->Close(), S_OK);
  // The index is dropped while the server is closed, so Open meets a file without it and must add
  // it again.
  ASSERT_EQ(Raw("DROP INDEX [" + index + "]"), "");
  ASSERT_EQ(server_->Open(), S_OK);
  EXPECT_EQ(Raw(query), index + ";");
}

TEST_F(BlocksTest, SizeAndUpdateMarkTheTopLevelRowUpdatedWhenTheyWriteIt) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 8);
  const std::string updated = "SELECT Size, Updated FROM [Structure PLC1]";
  // The flag is cleared first, so the mark from each write can be seen on its own.
  ASSERT_EQ(Raw("UPDATE [Structure PLC1] SET Updated = 0"), "");
  EXPECT_EQ(block->put_Size(8), S_OK);  // the stored size: nothing written
  EXPECT_EQ(Raw(updated), "8|0;");
  EXPECT_EQ(block->put_Size(64), S_OK);
  EXPECT_EQ(Raw(updated), "64|1;");
  ASSERT_EQ(Raw("UPDATE [Structure PLC1] SET Updated = 0"), "");
  // A null date and a null tag name leave the Block row alone. The new size is still written, and
  // the top-level row is marked Updated.
  EXPECT_EQ(block->Update(nullptr, nullptr, 32), S_OK);
  EXPECT_EQ(Raw(updated), "32|1;");
  EXPECT_EQ(BlockRows(), "DB1|Tank|46372.5;");
}

TEST_F(BlocksTest, UpdateChangesWhatItIsGivenAndNothingElse) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 8);
  const std::string structure = StructureRows();
  // A size of -1 together with a null date and tag name writes nothing to either table.
  EXPECT_EQ(block->Update(nullptr, nullptr, -1), S_OK);
  EXPECT_EQ(BlockRows(), "DB1|Tank|46372.5;");
  EXPECT_EQ(StructureRows(), structure);
  DATE later = kBlockDate + 1;
  // The date and tag name are written and the size stays as it was; the stamp read back rises by
  // exactly 1.
  EXPECT_EQ(block->Update(&later, Text("Silo").Get(), -1), S_OK);
  EXPECT_EQ(BlockRows(), "DB1|Silo|46373.5;");
  EXPECT_EQ(StructureRows(), structure);
  // An empty tag name is stored as NULL, not as empty text. A size of 0 is written, unlike -1.
  EXPECT_EQ(block->Update(nullptr, Text("").Get(), 0), S_OK);
  EXPECT_EQ(BlockRows(), "DB1|NULL|46373.5;");
  EXPECT_EQ(Raw("SELECT Size FROM [Structure PLC1]"), "0;");
}

TEST_F(BlocksTest, WritesThatCannotBeStoredAreRefusedWholeWithAStatus) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 8);
  const std::string blocks_before = BlockRows();
  const std::string structure_before = StructureRows();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  DATE bad_date = nan;
  DATE too_late = 2958466.0;
  DATE fine = kBlockDate + 2;
  // NaN and a date before the year 100 are refused with E_INVALIDARG.
  EXPECT_EQ(block->put_TimeStamp(nan), E_INVALIDARG);
  EXPECT_EQ(block->put_TimeStamp(-657435.0), E_INVALIDARG);
  // The date is checked before anything else is written, so neither "Silo" nor the size 99 lands.
  EXPECT_EQ(block->Update(&bad_date, Text("Silo").Get(), 99), E_INVALIDARG);
  EXPECT_EQ(block->Update(&too_late, Text("Silo").Get(), 99), E_INVALIDARG);
  // 51 characters do not fit the column, and the store refuses the write with E_DATABASEERROR.
  EXPECT_EQ(block->put_TagName(Text(std::string(51, 't')).Get()), E_DATABASEERROR);
  // The Block row and the size go together: a tag name that does not fit
  // leaves the size too.
  EXPECT_EQ(block->Update(&fine, Text(std::string(51, 't')).Get(), 99), E_DATABASEERROR);
  // After every refusal above, both tables are exactly as they were before.
  EXPECT_EQ(BlockRows(), blocks_before);
  EXPECT_EQ(StructureRows(), structure_before);
  // The block goes on working.
  EXPECT_EQ(block->put_TagName(Text(std::string(50, 't')).Get()), S_OK);
}

TEST_F(BlocksTest, ARowFoundMissingDetachesTheBlockEvenWhereTheCursorStoodOnIt) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 8);
  // The Block cursor now stands on the row another tool deletes.
  EXPECT_EQ(Read(block.Get(), &ITFBlock2::get_TagName), "Tank");
  ASSERT_EQ(Raw("DELETE FROM [Block PLC1]"), "");
  tf::Bstr name;
  // After the row is deleted elsewhere, the read fails with E_FAIL rather than returning what the
  // cursor held. From then on the block is detached, and even a write of the same name fails.
  EXPECT_EQ(block->get_TagName(name.Put()), E_FAIL);
  EXPECT_EQ(block->put_TagName(Text("Tank").Get()), E_FAIL);
  EXPECT_EQ(block->get_BlockType(name.Put()), E_FAIL);
  // get_BlockType answers E_FAIL but still fills in the type the object holds.
  EXPECT_EQ(name.ToUtf8(), "DB1");
  tf::ComPtr<ITFInterface2> root;
  // The failing get_Interface leaves its out pointer null.
  EXPECT_EQ(block->get_Interface(root.Put()), E_FAIL);
  EXPECT_FALSE(root);
}

TEST_F(BlocksTest, WritingTheSizeOfABlockWithoutItsTopLevelRowDetachesIt) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 8);
  tf::ComPtr<ITFInterface2> root = InterfaceOf(block.Get());
  LONG size = 0;
  // This read finds the level-1 row while it still exists.
  EXPECT_EQ(block->get_Size(&size), S_OK);
  ASSERT_EQ(Raw("DELETE FROM [Structure PLC1]"), "");
  // With no level-1 row to write, put_Size fails and detaches the block. Every later call fails,
  // including the interface obtained before, and the fixture's Read reports text starting with
  // "<failed".
  EXPECT_EQ(block->put_Size(16), E_FAIL);
  EXPECT_EQ(Read(block.Get(), &ITFBlock2::get_TagName).rfind("<failed", 0), 0U);
  DATE stamp = 1;
  EXPECT_EQ(block->get_TimeStamp(&stamp), E_FAIL);
  EXPECT_EQ(block->Delete(), E_FAIL);
  tf::Variant none;
  EXPECT_EQ(root->AddTerminal(Text("a").Get(), 2, 0, 16, TYPE_INT, nullptr, *none.Get()), E_FAIL);
  // The Block row is left as it was.
  EXPECT_EQ(BlockRows(), "DB1|Tank|46372.5;");
}

TEST_F(BlocksTest, DeleteRemovesTheBlockRowItsTreeAndItsBoundsAndNothingOfTheNextBlock) {
  tf::Variant none;
  tf::ComPtr<ITFBlock2> first = AddBlock("DB1", "Tank", 8);
  tf::ComPtr<ITFInterface2> root = InterfaceOf(first.Get());
  tf::ComPtr<ITFInterface2> inner;
  ASSERT_EQ(root->AddStruct(Text("s").Get(), 2, 0, 32, Text("UDT1").Get(), Text("").Get(), *none.Get(), inner.Put()),
            S_OK);
  tf::Variant dims = DimensionsVariant({{0, 9}});
  ASSERT_EQ(inner->AddTerminal(Text("a").Get(), 3, 0, 16, TYPE_INT, nullptr, *dims.Get()), S_OK);
  tf::ComPtr<ITFBlock2> second = AddBlock("DB2", "Silo", 8);
  ASSERT_EQ(InterfaceOf(second.Get())->AddTerminal(Text("b").Get(), 2, 0, 16, TYPE_INT, nullptr, *dims.Get()), S_OK);
  // The first block's tree runs until the next level-1 row, ID 4. Each array member has its own
  // Bounds row.
  EXPECT_EQ(StructureLevels(), "0|1;2|2;3|3;4|1;5|2;");
  EXPECT_EQ(BoundsRows(), "3|1|0|9;5|1|0|9;");

  // Delete removes the first block's level-1 row, every deeper row up to ID 4, and their Bounds
  // rows. The second block's tree is left.
  ASSERT_EQ(first->Delete(), S_OK);
  EXPECT_EQ(StructureLevels(), "4|1;5|2;");
  EXPECT_EQ(BoundsRows(), "5|1|0|9;");
  EXPECT_EQ(BlockRows(), "DB2|Silo|46372.5;");
  EXPECT_EQ(BlockCount(), 1);
  tf::ComPtr<ITFBlock2> gone;
  // The deleted block can no longer be found by name.
  EXPECT_EQ(ItemOf(*TextVariant("DB1").Get(), gone), E_ENTRYNOTFOUND);
  // The deleted block and its containers answer E_FAIL from now on.
  EXPECT_EQ(first->Delete(), E_FAIL);
  EXPECT_EQ(root->AddTerminal(Text("c").Get(), 2, 0, 16, TYPE_INT, nullptr, *none.Get()), E_FAIL);
  EXPECT_EQ(inner->AddTerminal(Text("c").Get(), 3, 0, 16, TYPE_INT, nullptr, *none.Get()), E_FAIL);

  // The last tree of the table runs to its end.
  ASSERT_EQ(second->Delete(), S_OK);
  // With no later level-1 row, Delete runs to the end of the table, taking member 5 and its
  // bounds.
  EXPECT_EQ(StructureLevels(), "");
  EXPECT_EQ(BoundsRows(), "");
  EXPECT_EQ(BlockCount(), 0);
}

TEST_F(BlocksTest, DeleteOfABlockWithoutItsTopLevelRowDeletesNothing) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 8);
  tf::Variant none;
  ASSERT_EQ(InterfaceOf(block.Get())->AddTerminal(Text("a").Get(), 2, 0, 16, TYPE_INT, nullptr, *none.Get()), S_OK);
  // Only the level-1 row is removed, so member ID 2 at level 2 is left behind.
  ASSERT_EQ(Raw("DELETE FROM [Structure PLC1] WHERE Level = 1"), "");
  // Without the level-1 row the tree has no starting point, so Delete answers E_ENTRYNOTFOUND. The
  // Block row and the orphaned member stay.
  EXPECT_EQ(block->Delete(), E_ENTRYNOTFOUND);
  EXPECT_EQ(BlockRows(), "DB1|Tank|46372.5;");
  EXPECT_EQ(StructureLevels(), "2|2;");
}

TEST_F(BlocksTest, DeleteOfABlockWhoseRowIsGoneIsEntryNotFound) {
  tf::ComPtr<ITFBlock2> block = AddBlock("DB1", "Tank", 8);
  ASSERT_EQ(Raw("DELETE FROM [Block PLC1]"), "");
  // With the Block row gone, Delete answers E_ENTRYNOTFOUND and the level-1 row ID 0 stays.
  EXPECT_EQ(block->Delete(), E_ENTRYNOTFOUND);
  EXPECT_EQ(StructureLevels(), "0|1;");
}

TEST_F(BlocksTest, ABlockAddedAgainAfterAnotherToolRemovedItGetsANewObject) {
  tf::ComPtr<ITFBlock2> old = AddBlock("DB1", "Tank", 8);
  ASSERT_EQ(Raw("DELETE FROM [Block PLC1]; DELETE FROM [Structure PLC1]"), "");
  // Once both tables were emptied elsewhere, the re-added block gets a fresh object. The old
  // object is detached, and lookup reaches only the new one.
  tf::ComPtr<ITFBlock2> again = AddBlock("DB1", "Silo", 4);
  EXPECT_NE(again.Get(), old.Get());
  tf::Bstr name;
  EXPECT_EQ(old->get_TagName(name.Put()), E_FAIL);
  tf::ComPtr<ITFBlock2> found;
  ASSERT_EQ(ItemOf(*TextVariant("DB1").Get(), found), S_OK);
  EXPECT_EQ(found.Get(), again.Get());
  EXPECT_EQ(Read(again.Get(), &ITFBlock2::get_TagName), "Silo");
}

}  // namespace
}  // namespace tfs::engineering_test
