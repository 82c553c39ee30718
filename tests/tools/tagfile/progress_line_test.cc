// The progress display's line and when it is drawn at all.
#include <gmock/gmock.h>

#include <string>

#include "tools/tagfile/progress_display.h"

namespace tagfile_test {
namespace {

using ::tagfile::ProgressLine;
using ::tagfile::ProgressWanted;
using ::testing::StartsWith;

TEST(ProgressLineTest, FitsBelowTheTerminalsWidth) {
  const std::string short_label = "generating";
  const std::string long_label(200, 'x');
  // A label of three-byte characters, cut only between them.
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += "\xE2\x96\x88";
  const std::string wide_label = wide;
  for (int columns : {1, 10, 20, 40, 80, 200}) {
    for (const std::string* label : {&short_label, &long_label, &wide_label}) {
      for (double fraction : {-1.0, 0.0, 0.5, 1.0}) {
        const std::string line = ProgressLine(*label, fraction, fraction < 0 ? 123456 : -1, 75, columns);
        EXPECT_LT(line.size(), static_cast<std::size_t>(std::max(columns, 1))) << columns << ": " << line;
        EXPECT_TRUE(line.empty() || (static_cast<unsigned char>(line.back()) & 0xC0) != 0x80) << line;
        if (label == &wide_label && line.size() > 2) {
          EXPECT_EQ(line.find("\xE2\x96\x88") % 3, 0U) << line;
        }
      }
    }
  }
}

TEST(ProgressLineTest, ABroadTerminalShowsTheWholeBar) {
  EXPECT_EQ(ProgressLine("generating", 0.5, -1, 3, 80), "generating [###############...............]  50% 3s");
  EXPECT_EQ(ProgressLine("browsing", -1, 42, 1, 80), "browsing... 42 1s");
  // Too narrow for a bar: the percentage stays.
  EXPECT_THAT(ProgressLine("generating", 0.5, -1, 3, 24), StartsWith("generating  50% 3s"));
  // A label too long for the line is cut; the figures stay.
  EXPECT_EQ(ProgressLine(std::string(100, 'x'), 0.25, -1, 3, 60), std::string(51, 'x') + "  25% 3s");
}

TEST(ProgressLineTest, DrawnOnlyOnATerminalThatIsNotDumb) {
  struct Case {
    bool is_terminal;
    const char* term;
    bool wanted;
  };
  const Case cases[] = {
      {true, "xterm-256color", true}, {true, nullptr, true},   {true, "dumb", false},
      {false, "xterm", false},        {false, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressWanted(c.is_terminal, c.term), c.wanted) << c.is_terminal << " " << (c.term ? c.term : "-");
  }
}

}  // namespace
}  // namespace tagfile_test
