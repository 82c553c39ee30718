// AddNewBlock, AddNewSymbol and Delete on the server object's IUpdate2 with
// its tree cursor: the rows they write and where, what they refuse before
// writing anything, and the IDs and bounds of the rows around them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/core/server_fixture.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/write_lock.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/dao_error.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"
#include "tfserver/update.h"

namespace tfs::server_test {
namespace {

using test_support::RawSql;

// Fixture for the cursor tests. R1 takes the nodes and leaves. R2 is given a path, and the refusal
// cases call it a program's resource. A lookup table is added too. The file is loaded into a fresh
// server object, which is opened and queried for IUpdate2.
class TreeMutationsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    {
      // The builder lives in its own scope, so it is destroyed before the file at path_ is handed
      // to the server.
      tag_file_test::TagFileBuilder builder(path_);
      builder.AddResource("R1").AddResource("R2", "C:\\plant\\R2.vxt").AddLookupTable();
    }
    server_ = NewServer();
    ASSERT_EQ(PutTagFile(server_.Get(), path_), S_OK);
    ASSERT_EQ(server_->Open(), S_OK);
    ASSERT_EQ(server_.As(update_), S_OK);
  }
  // update_ and server_ refer to the same object. Both are released before the base teardown runs.
  void TearDown() override {
    update_.Reset();
    server_.Reset();
    ServerTest::TearDown();
  }

  HRESULT At(const std::string& position) {
    // The second argument is an empty variant and the third is 0. Positions are slash-separated,
    // such as "R1/N1/S", and an empty string is the root.
    return update_->ChangePos(tf::Bstr::FromUtf8(position).Get(), *tf::Variant().Get(), 0);
  }
  HRESULT AddNode(const std::string& position, const std::string& name) {
    // This uses EXPECT rather than ASSERT. A failed cursor move is reported, but the mutation
    // still runs and its status goes back to the caller.
    EXPECT_EQ(At(position), S_OK);
    return update_->AddNewBlock(tf::Bstr::FromUtf8(name).Get());
  }
  HRESULT AddLeaf(const std::string& position, const std::string& name, const std::string& address = "MW0") {
    EXPECT_EQ(At(position), S_OK);
    // Every leaf gets the connection PN1 and readable access. Only the name and the address vary,
    // and the address defaults to MW0.
    return update_->AddNewSymbol(tf::Bstr::FromUtf8(name).Get(), tf::Bstr::FromUtf8(address).Get(),
                                 tf::Bstr(L"PN1").Get(), ACCESS_READABLE);
  }
  HRESULT Delete(const std::string& position, const std::string& name) {
    EXPECT_EQ(At(position), S_OK);
    return update_->Delete(tf::Bstr::FromUtf8(name).Get());
  }

  // N1 {a}, N2 {b with two bounds}: IDs 1 to 4.
  void TwoNodes() {
    ASSERT_EQ(AddNode("R1", "N1"), S_OK);
    ASSERT_EQ(AddLeaf("R1/N1", "a"), S_OK);
    ASSERT_EQ(AddNode("R1", "N2"), S_OK);
    ASSERT_EQ(AddLeaf("R1/N2", "b"), S_OK);
    // The rows take IDs in the order they are added: N1 is 1, a is 2, N2 is 3 and b is 4. Both
    // bounds rows therefore belong to b.
    ASSERT_EQ(Sql("INSERT INTO [Bounds R1] VALUES (4, 1, 0, 9), (4, 2, 1, 3)"), "");
  }

  // Reads the file directly, not through the server. Each row is "|"-separated and ends with ";".
  // A statement with no rows gives "".
  std::string Sql(const std::string& sql) const { return RawSql(path_, sql); }
  // ID, Level and Symbol Name of every Structure row, in ID order.
  std::string Tree() const { return Sql("SELECT ID, Level, [Symbol Name] FROM [Structure R1] ORDER BY ID"); }
  std::string Bounds() const {
    return Sql("SELECT ID, Dimension, [High Bound] FROM [Bounds R1] ORDER BY ID, Dimension");
  }
  std::string Symbols() const { return Sql("SELECT [Symbol Name] FROM [Tag List R1] ORDER BY [Symbol Name]"); }
  // Dumps six whole tables, R2's included, into one string. Comparing it before and after a call
  // also catches a write to the wrong resource.
  std::string State() const {
    std::string state;
    for (const char* table : {"Tag List R1", "Structure R1", "Bounds R1", "Block R1", "Tag List R2", "Structure R2"}) {
      state += Sql(std::string("SELECT * FROM [") + table + "]") + "\n";
    }
    return state;
  }

  const std::string path_ = folder_.File("plant.ssd");
  tf::ComPtr<ITFEngineer2> server_;
  tf::ComPtr<IUpdate2> update_;
};

// A node at a resource writes a Tag List row with Data Type 32 and its own name as Block Type. It
// also writes a Structure row with ID 1 and Level 1.
TEST_F(TreeMutationsTest, ANodeAtAResourceWritesItsSymbolAndItsTopLevelRow) {
  ASSERT_EQ(AddNode("R1", "N1"), S_OK);
  EXPECT_EQ(Sql("SELECT [Symbol Name], [Data Type], [Block Type], Address, Source, [Time Stamp], Connection, Access, "
                "Visible, EUHi, EULo, Updated FROM [Tag List R1]"),
            "N1|32|N1|---|3|NULL|---|3|2|0.0|0.0|1;");
  EXPECT_EQ(Sql("SELECT * FROM [Structure R1]"), "1|1|N1|32|N1|0|0|0|---|---|3|2|0.0|0.0|1;");
}

TEST_F(TreeMutationsTest, ALeafAtAResourceIsASymbolAloneAndBelowANodeItsLastChild) {
  // A leaf at a resource writes only a Tag List row with Data Type 128. The empty Tree() after it
  // shows that no Structure row is written.
  ASSERT_EQ(AddLeaf("R1", "x", "MW10"), S_OK);
  EXPECT_EQ(Sql("SELECT [Symbol Name], [Data Type], [Block Type], Address, Source, Connection, Access FROM "
                "[Tag List R1]"),
            "x|128|NULL|MW10|3|PN1|2;");
  EXPECT_EQ(Tree(), "");

  ASSERT_EQ(AddNode("R1", "N1"), S_OK);
  ASSERT_EQ(AddNode("R1/N1", "S"), S_OK);
  // The 300-character address is stored cut to 255 characters, as the length check on ID 3 shows.
  ASSERT_EQ(AddLeaf("R1/N1/S", "y", std::string(300, 'A')), S_OK);
  ASSERT_EQ(AddLeaf("R1/N1/S", "z"), S_OK);
  // Each add below a node becomes its last child, one level deeper. N1 is 1 at level 1 and S is 2
  // at level 2. y is 3 and z is 4, both at level 3 and in the order added.
  EXPECT_EQ(Tree(), "1|1|N1;2|2|S;3|3|y;4|3|z;");
  EXPECT_EQ(
      Sql("SELECT [Data Type], [Block Type], length(Address), Connection, Access FROM [Structure R1] WHERE ID = 3"),
      "128|NULL|255|PN1|2;");
  // A node below a node is written like a top-level one: Data Type 32, its own name as Block Type,
  // and "---" as Address.
  EXPECT_EQ(Sql("SELECT [Data Type], [Block Type], Address FROM [Structure R1] WHERE ID = 2"), "32|S|---;");
}

TEST_F(TreeMutationsTest, NamesLoseTheirSeparatorsAndAreCutAndANameLeftEmptyIsRefused) {
  struct Case {
    std::string name;
    HRESULT status;
    std::string kept;
  };
  // The characters '.', '/' and '\' are dropped and the rest is cut to 255 characters. "./\." is
  // left with nothing, so it is refused like "".
  const Case cases[] = {
      {"A.B/C\\D", S_OK, "ABCD"},
      {std::string(300, 'n'), S_OK, std::string(255, 'n')},
      {"./\\.", E_INVALIDARG, ""},
      {"", E_INVALIDARG, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = State();
    EXPECT_EQ(AddNode("R1", c.name), c.status);
    if (c.status == S_OK) {
      // The kept names hold no quote character, so they can be pasted into the query as literals.
      EXPECT_EQ(Sql("SELECT count(*) FROM [Tag List R1] WHERE [Symbol Name] = '" + c.kept + "'"), "1;");
      EXPECT_EQ(Sql("SELECT count(*) FROM [Structure R1] WHERE [Symbol Name] = '" + c.kept + "'"), "1;");
    } else {
      EXPECT_EQ(State(), before);
    }
  }
}

TEST_F(TreeMutationsTest, RefusalsWriteNothing) {
  TwoNodes();
  // M goes below N1 and is written with the member's case. The "m" case shows that the name check
  // ignores case.
  ASSERT_EQ(AddNode("R1/N1", "M"), S_OK);
  struct Case {
    const char* label;
    std::function<HRESULT()> call;
    HRESULT status;
  };
  // A missing top-level symbol gives E_FAIL, while a missing member below an existing symbol gives
  // E_ENTRYNOTFOUND. The "n1" case is refused while N1 exists. Deleting a missing member still
  // returns S_OK, but must leave every table as it was.
  const Case cases[] = {
      {"node at a program's resource", [&] { return AddNode("R2", "N9"); }, E_FAIL},
      {"leaf at a program's resource", [&] { return AddLeaf("R2", "x"); }, E_FAIL},
      {"node at a missing resource", [&] { return AddNode("R9", "N9"); }, E_FAIL},
      {"node at the root", [&] { return AddNode("", "N9"); }, E_FAIL},
      {"top-level name of a symbol", [&] { return AddNode("R1", "n1"); }, E_FAIL},
      // The name is a member's, deep in N1's tree: the symbol is not written either.
      {"top-level name of a member", [&] { return AddNode("R1", "m"); }, E_FAIL},
      {"leaf named as a symbol", [&] { return AddLeaf("R1", "N2"); }, E_FAIL},
      {"below a missing symbol", [&] { return AddLeaf("R1/N9", "x"); }, E_FAIL},
      {"below a missing member", [&] { return AddLeaf("R1/N1/q", "x"); }, E_ENTRYNOTFOUND},
      // b is N2's: N1's tree does not reach it.
      {"below another tree's member", [&] { return AddLeaf("R1/N1/b", "x"); }, E_ENTRYNOTFOUND},
      {"delete at the root", [&] { return Delete("", "R1"); }, E_INVALIDARG},
      {"delete a missing symbol", [&] { return Delete("R1", "N9"); }, E_FAIL},
      {"delete a missing member", [&] { return Delete("R1/N1", "q"); }, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string before = State();
    EXPECT_EQ(c.call(), c.status);
    EXPECT_EQ(State(), before);
  }
}

// Adding x below N1 puts it after a at ID 3, which pushes N2 to 4 and b to 5. Adding y at 4 pushes
// them to 5 and 6. b's bounds rows follow it from 4 to 6.
TEST_F(TreeMutationsTest, AChildOfAnEarlierNodeMovesTheRowsBehindItWithTheirBounds) {
  TwoNodes();
  ASSERT_EQ(AddLeaf("R1/N1", "x"), S_OK);
  ASSERT_EQ(AddLeaf("R1/N1", "y"), S_OK);
  EXPECT_EQ(Tree(), "1|1|N1;2|2|a;3|2|x;4|2|y;5|1|N2;6|2|b;");
  EXPECT_EQ(Bounds(), "6|1|9;6|2|3;");
  // A child of the last node moves nothing.
  ASSERT_EQ(AddLeaf("R1/N2", "c"), S_OK);
  EXPECT_EQ(Tree(), "1|1|N1;2|2|a;3|2|x;4|2|y;5|1|N2;6|2|b;7|2|c;");
  EXPECT_EQ(Bounds(), "6|1|9;6|2|3;");
}

// After a is deleted the IDs are 1, 3 and 4, and N3 gets 4 + 1 = 5.
TEST_F(TreeMutationsTest, ANewTopLevelNodeTakesAnIdAboveEveryIdAfterADeletionLeftAGap) {
  TwoNodes();
  ASSERT_EQ(Delete("R1/N1", "a"), S_OK);
  EXPECT_EQ(Tree(), "1|1|N1;3|1|N2;4|2|b;");
  // Three rows: the row count plus one would be the ID of b.
  ASSERT_EQ(AddNode("R1", "N3"), S_OK);
  EXPECT_EQ(Tree(), "1|1|N1;3|1|N2;4|2|b;5|1|N3;");
}

TEST_F(TreeMutationsTest, DeleteTakesTheSubtreeAndItsBoundsAndAtAResourceTheSymbolRows) {
  TwoNodes();
  // The Block row is written by hand so the test can check that a delete at the resource removes
  // it.
  ASSERT_EQ(Sql("INSERT INTO [Block R1] ([Block Type], [Symbol Name]) VALUES ('N2', 'N2')"), "");
  // The cursor on the node itself: its rows go, its symbol stays.
  ASSERT_EQ(Delete("R1/N2", ""), S_OK);
  // The delete removes N2's rows 3 and 4, along with the bounds rows that belonged to b.
  EXPECT_EQ(Tree(), "1|1|N1;2|2|a;");
  EXPECT_EQ(Bounds(), "");
  EXPECT_EQ(Symbols(), "N1;N2;");
  // The cursor stays where it was.
  tf::Bstr position;
  // GetPos gets a null first argument and an empty variant. The position comes back as text.
  ASSERT_EQ(update_->GetPos(nullptr, *tf::Variant().Get(), position.Put()), S_OK);
  EXPECT_EQ(position.ToUtf8(), "R1/N2");

  // The cursor on the resource and the name: the symbol and block rows go too.
  ASSERT_EQ(Delete("R1", "N2"), S_OK);
  EXPECT_EQ(Symbols(), "N1;");
  EXPECT_EQ(Sql("SELECT count(*) FROM [Block R1]"), "0;");
  // Deleting the last node at the resource empties both the structure and the symbol list.
  ASSERT_EQ(Delete("R1", "N1"), S_OK);
  EXPECT_EQ(Tree(), "");
  EXPECT_EQ(Symbols(), "");
}

TEST_F(TreeMutationsTest, ALockedFileGivesTheEnginesStatusAndWritesNothing) {
  TwoNodes();
  const std::string before = State();
  // The status expected is the one the DAO layer maps from its locked-file error number.
  const HRESULT locked = tf::dao::StatusOf(tf::dao::ErrorNumber::kLocked);
  {
    test_support::WriteLock lock(path_);
    EXPECT_TRUE(lock.Held());
    // The lock is held by test_support::WriteLock on the same file. The state is only compared
    // again after the lock's scope ends.
    EXPECT_EQ(AddLeaf("R1/N1", "x"), locked);
  }
  EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace tfs::server_test
