/*
 * Checks SplitElementName, which splits a path at "\\", "." and "/". It fails for an empty path or
 * an empty element, and drops a leading "SYM:\\" only in upper case and only at the start.
 */
#include "store/element_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tfs {

namespace {

struct SplitCase {
  const char* path;
  bool ok;
  std::vector<std::string> elements;
};

class SplitElementNameTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitElementNameTest, SplitsAtEverySeparator) {
  const SplitCase& c = GetParam();
  // Seeded with a stale element, so a success must replace the contents rather than append.
  std::vector<std::string> elements{"left over"};
  EXPECT_EQ(SplitElementName(c.path, elements), c.ok) << c.path;
  if (c.ok) {
    EXPECT_EQ(elements, c.elements) << c.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitElementNameTest,
                         testing::Values(SplitCase{"SYM:\\PLC1\\DB1", true, {"PLC1", "DB1"}},
                                         SplitCase{"PLC1.DB1/X", true, {"PLC1", "DB1", "X"}},
                                         SplitCase{"SYM:", true, {}}, SplitCase{"PLC1", true, {"PLC1"}},
                                         SplitCase{"sym:\\PLC1", true, {"sym:", "PLC1"}},
                                         SplitCase{"PLC1\\SYM:", true, {"PLC1", "SYM:"}},
                                         SplitCase{"\\PLC1", false, {}}, SplitCase{"PLC1\\\\DB1", false, {}},
                                         SplitCase{"PLC1..X", false, {}}, SplitCase{"PLC1\\", false, {}},
                                         SplitCase{"", false, {}}, SplitCase{"\\SYM:\\PLC1", false, {}}));

// The third argument limits the separators, so "." stays inside "DB1.X".
TEST(SplitElementName, OtherSeparatorsKeepTheRestWhole) {
  std::vector<std::string> elements;
  ASSERT_TRUE(SplitElementName("PLC1\\DB1.X", elements, "\\"));
  EXPECT_EQ(elements, (std::vector<std::string>{"PLC1", "DB1.X"}));
}

}  // namespace

}  // namespace tfs
