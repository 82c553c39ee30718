/*
 * Tests CursorElement in two ways: Split turning a cursor text into an element path, and the row
 * lookups FindSymbolRow and FindStructureRow. The parameterised suite passes each cursor text to
 * Split and compares both the returned status and the path left in the element. The row fixture
 * builds a tag file with one resource holding symbols and structure trees. Its helper At splits a
 * cursor and expects success, so each row test can go straight to the lookup on a record set
 * opened on the builder's database.
 */
#include "editing/cursor_element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/namespace/tag_file_rows.h"
#include "tests/support/tag_file_builder.h"
#include "tfplatform/dao/dao_error.h"
#include "tfserver/constants.h"

namespace tfs {

namespace {

// One input to Split, with the status it must return and the path it must leave. Every failing
// case expects an empty path.
struct SplitCase {
  const char* cursor;
  HRESULT status;
  std::vector<std::string> path;
};

// Lets gtest name a failing case by its cursor text instead of dumping the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << "'" << c.cursor << "'"; }

class CursorSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(CursorSplitTest, GivesTheElementPathWithTheResourceAsItsTablesName) {
  const SplitCase& c = GetParam();
  CursorElement element;
  EXPECT_EQ(CursorElement::Split(c.cursor, element), c.status);
  // Path() is copied into a vector so it can be compared with the expected names.
  EXPECT_EQ(std::vector<std::string>(element.Path().begin(), element.Path().end()), c.path);
}

// '/', '\\' and '.' all separate names, and a leading "SYM:\\" is dropped. Leading spaces and the
// characters [ ] ` ! are taken out of the resource only ("  PLC[1]`!" gives "PLC1"). Quotes and
// '|' stay in later names. An empty name anywhere, whether leading, trailing, between two
// separators or between two dots, gives E_INVALIDITEMLEXICAL.
INSTANTIATE_TEST_SUITE_P(Cursors, CursorSplitTest,
                         testing::Values(SplitCase{"", S_OK, {}}, SplitCase{"R1", S_OK, {"R1"}},
                                         SplitCase{"R1/DB1/a", S_OK, {"R1", "DB1", "a"}},
                                         SplitCase{"R1\\DB1.a/b", S_OK, {"R1", "DB1", "a", "b"}},
                                         SplitCase{"SYM:\\R1\\DB1", S_OK, {"R1", "DB1"}},
                                         // The resource in the form its tables are named by.
                                         SplitCase{"  PLC[1]`!/DB1", S_OK, {"PLC1", "DB1"}},
                                         SplitCase{"R1/O'Neil|x", S_OK, {"R1", "O'Neil|x"}},
                                         SplitCase{"/R1", E_INVALIDITEMLEXICAL, {}},
                                         SplitCase{"R1/", E_INVALIDITEMLEXICAL, {}},
                                         SplitCase{"R1//DB1", E_INVALIDITEMLEXICAL, {}},
                                         SplitCase{"R1..a", E_INVALIDITEMLEXICAL, {}}));

// PLC1: the symbols Motor, DB1 and DB2 (block symbols), O'Neil|x; the trees
//   DB1 { A { X }, B }   DB2 { A, C { Y } }   O'Neil|x { Q }
class CursorElementRowsTest : public testing::Test {
 protected:
  // Builds rows.ssd in the temporary folder: the resource PLC1, four symbols and ten structure
  // rows.
  void SetUp() override {
    path_ = folder_.File("rows.ssd");
    builder_ = std::make_unique<tag_file_test::TagFileBuilder>(path_);
    builder_->AddResource("PLC1");
    tf::dao::Database& db = builder_->Database();
    using tag_file_rows::AddStructureRow;
    using tag_file_rows::AddSymbol;
    using tag_file_rows::Member;
    using tag_file_rows::Symbol;
    // Motor has no tree. Each of the three block symbols has a tree whose level-1 row carries the
    // symbol's name.
    AddSymbol(db, "PLC1", Symbol("Motor", TYPE_BOOL, "M0.0"));
    AddSymbol(db, "PLC1", Symbol("DB1", TYPE_BLOCK, "DB1", "UDT1"));
    AddSymbol(db, "PLC1", Symbol("DB2", TYPE_BLOCK, "DB2", "UDT2"));
    AddSymbol(db, "PLC1", Symbol("O'Neil|x", TYPE_BLOCK, "DB3", "UDT3"));
    // Each row's level places it below the nearest earlier row of a lower level, which gives the
    // trees in the class comment. "A" appears twice (IDs 2 and 6), so a lookup must stay inside
    // the tree it names.
    const struct {
      LONG id;
      LONG level;
      const char* name;
    } rows[] = {{1, 1, "DB1"}, {2, 2, "A"}, {3, 3, "X"}, {4, 2, "B"},        {5, 1, "DB2"},
                {6, 2, "A"},   {7, 2, "C"}, {8, 3, "Y"}, {9, 1, "O'Neil|x"}, {10, 2, "Q"}};
    for (const auto& row : rows) AddStructureRow(db, "PLC1", Member(row.id, row.level, row.name, TYPE_INT, 16, 0));
  }

  // A failed Split is recorded by EXPECT_EQ, but the test goes on with whatever element Split
  // left.
  static CursorElement At(const char* cursor) {
    CursorElement element;
    EXPECT_EQ(CursorElement::Split(cursor, element), S_OK);
    return element;
  }

  tag_file_test::TempFolder folder_;
  std::string path_;
  // The builder is kept for the whole test because the tests open record sets on its Database().
  std::unique_ptr<tag_file_test::TagFileBuilder> builder_;
};

TEST_F(CursorElementRowsTest, FindsTheSymbolRowByItsNameWhateverItHolds) {
  // One record set is reused for every lookup. A successful find leaves it on the matching row.
  CTagListRecordSet rows(&builder_->Database());
  for (const char* symbol : {"Motor", "DB2", "O'Neil|x"}) {
    // ASSERT stops the loop on a miss, so m_SymbolName is never checked on a row left by an
    // earlier symbol.
    ASSERT_TRUE(At((std::string("PLC1/") + symbol).c_str()).FindSymbolRow(rows)) << symbol;
    EXPECT_EQ(rows.m_SymbolName, symbol);
  }
  EXPECT_FALSE(At("PLC1/NOSUCH").FindSymbolRow(rows));
  // A name that only begins a stored symbol name does not match.
  EXPECT_FALSE(At("PLC1/O'Neil").FindSymbolRow(rows));
  // PLC9 was never added, and a lookup in a resource without tables throws DaoError instead of
  // returning false.
  EXPECT_THROW(At("PLC9/Motor").FindSymbolRow(rows), tf::dao::DaoError);
}

TEST_F(CursorElementRowsTest, FindsAMemberOnlyInsideTheTreeTheCursorNames) {
  struct Case {
    const char* cursor;
    LONG id;  // 0: not found
  };
  const Case cases[] = {
      {"PLC1/DB1", 1},
      {"PLC1/DB1/A", 2},
      {"PLC1/DB1/A/X", 3},
      {"PLC1/DB1/B", 4},
      {"PLC1/DB2/A", 6},
      {"PLC1/DB2/C/Y", 8},
      {"PLC1/O'Neil|x/Q", 10},
      // C and Y are members of DB2 only; X lies below A, not below B.
      {"PLC1/DB1/C", 0},
      {"PLC1/DB1/C/Y", 0},
      {"PLC1/DB1/B/X", 0},
      {"PLC1/DB1/X", 0},
      {"PLC1/Motor", 0},
      {"PLC1/DB2/A/X", 0},
  };
  // The record set is reused, and m_ID is read only after a successful find.
  CStructureRecordSet rows(&builder_->Database());
  for (const Case& c : cases) {
    const bool found = At(c.cursor).FindStructureRow(rows);
    // The lookup must succeed exactly for the cases with a nonzero ID.
    EXPECT_EQ(found, c.id != 0) << c.cursor;
    if (found) {
      EXPECT_EQ(rows.m_ID, c.id) << c.cursor;
    }
  }
}

}  // namespace

}  // namespace tfs
