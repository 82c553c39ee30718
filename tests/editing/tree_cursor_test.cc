/*
 * Tests TreeCursor, which keeps its position as one text path and changes it through ChangePos
 * with a direction. Direction 0 takes the name as the whole new path, 1 appends it below the
 * current path, and 2 goes up one level; any other value is refused and leaves the path alone. At
 * builds each starting cursor with one move down from the empty root, which keeps the text whole.
 * FullPath and TreeCursorPath give the path text.
 */
#include "editing/tree_cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "tfplatform/com/unique_bstr.h"

namespace tfs {

namespace {

struct MoveCase {
  const char* from;
  const char* name;
  LONG direction;
  HRESULT status;
  const char* to;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << "'" << c.from << "' direction " << c.direction << " '" << c.name << "'";
}

// A cursor holding `text` as it stands (down from the root keeps the name whole).
TreeCursor At(const std::string& text) {
  // A failed move here records a test failure but still returns the cursor.
  TreeCursor cursor;
  EXPECT_EQ(cursor.ChangePos(text, 1), S_OK);
  return cursor;
}

class TreeCursorMoveTest : public testing::TestWithParam<MoveCase> {};

// The first check confirms At kept the start whole, so a bad start is not mistaken for a bad move.
TEST_P(TreeCursorMoveTest, MovesAsTheDirectionSays) {
  const MoveCase& c = GetParam();
  TreeCursor cursor = At(c.from);
  ASSERT_EQ(cursor.Text(), c.from);
  EXPECT_EQ(cursor.ChangePos(c.name, c.direction), c.status);
  EXPECT_EQ(cursor.Text(), c.to);
}

// No name generator is given, so gtest names the cases by index and PrintTo shows their start,
// direction and name.
INSTANTIATE_TEST_SUITE_P(Directions, TreeCursorMoveTest,
                         testing::Values(
                             // To: one leading separator goes, the tag file is not asked.
                             MoveCase{"", "R1/NOSUCH", 0, S_OK, "R1/NOSUCH"},
                             MoveCase{"R1", "\\R2\\DB1", 0, S_OK, "R2\\DB1"}, MoveCase{"R1", "\\\\R2", 0, S_OK, "\\R2"},
                             MoveCase{"R1", ".R2", 0, S_OK, "R2"}, MoveCase{"R1", "/R2", 0, S_OK, "R2"},
                             MoveCase{"R1/DB1", "", 0, S_OK, ""}, MoveCase{"R1/DB1", "\\", 0, S_OK, ""},
                             // Down: joined with "/", the name alone at the root.
                             MoveCase{"", "R1", 1, S_OK, "R1"}, MoveCase{"R1", "DB1", 1, S_OK, "R1/DB1"},
                             MoveCase{"R1/DB1", "a", 1, S_OK, "R1/DB1/a"},
                             // Up: before the last "/"; the root when there is none or only a first one.
                             MoveCase{"R1/DB1/a", "", 2, S_OK, "R1/DB1"}, MoveCase{"R1/DB1", "x", 2, S_OK, "R1"},
                             MoveCase{"R1", "", 2, S_OK, ""}, MoveCase{"/R1", "", 2, S_OK, ""},
                             MoveCase{"R1\\DB1", "", 2, S_OK, ""}, MoveCase{"", "", 2, E_FAIL, ""},
                             // Any other direction changes nothing.
                             MoveCase{"R1", "DB1", 3, E_INVALIDARG, "R1"},
                             MoveCase{"R1", "DB1", -1, E_INVALIDARG, "R1"}));

// Three steps down, then four up. The fourth has no level left, so it answers E_FAIL and leaves
// the cursor at the root.
TEST(TreeCursorTest, WalksDownAndBackUpToTheRoot) {
  TreeCursor cursor;
  for (const char* name : {"R1", "DB1", "a"}) ASSERT_EQ(cursor.ChangePos(name, 1), S_OK);
  EXPECT_EQ(cursor.Text(), "R1/DB1/a");
  for (const char* expected : {"R1/DB1", "R1", ""}) {
    ASSERT_EQ(cursor.ChangePos("", 2), S_OK);
    EXPECT_EQ(cursor.Text(), expected);
  }
  EXPECT_EQ(cursor.ChangePos("", 2), E_FAIL);
  EXPECT_EQ(cursor.Text(), "");
}

// FullPath joins with "/" even at the root, giving "/b", unlike a move down from the root. An
// empty name gives the cursor's own path.
TEST(TreeCursorTest, FullPathNamesTheCursorOrAnElementBelowIt) {
  struct Case {
    const char* cursor;
    const char* name;
    const char* path;
  };
  for (const Case& c :
       {Case{"R1/DB1", "b", "R1/DB1/b"}, Case{"", "b", "/b"}, Case{"R1/DB1", "", "R1/DB1"}, Case{"", "", ""}}) {
    EXPECT_EQ(At(c.cursor).FullPath(c.name), c.path) << c.cursor << " " << c.name;
  }
}

// With no place for the path the call answers E_POINTER. A null name gives the cursor's path,
// which is adopted into a Bstr so the string is freed.
TEST(TreeCursorTest, GetPosNeedsAPlaceForThePathAndTakesANullNameAsEmpty) {
  TreeCursor cursor = At("R1/DB1");
  EXPECT_EQ(TreeCursorPath(cursor, nullptr, nullptr), E_POINTER);
  BSTR path = nullptr;
  ASSERT_EQ(TreeCursorPath(cursor, nullptr, &path), S_OK);
  EXPECT_EQ(tf::Bstr::Adopt(path).ToUtf8(), "R1/DB1");
}

}  // namespace

}  // namespace tfs
