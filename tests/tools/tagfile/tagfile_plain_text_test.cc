// What tagfile echoes from its arguments or a tag file never reaches the
// terminal as control characters: plain text shows them as \xHH (\uHHHH for
// the C1 controls), JSON by its own escapes.
#include <gmock/gmock.h>

#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::HasSubstr;

// A name with an escape sequence that clears the screen, a C1 control (CSI)
// and a byte that is no UTF-8.
const std::string kHostile =
    "Bad\x1b[2J\xc2\x9b\x9b"
    "1m";
const std::string kHostileShown = "Bad\\x1b[2J\\u009b\\x9b1m";

// The first control character, C1 control or byte that is no UTF-8 in
// `text` other than the line ends, as "offset: byte", or empty.
std::string RawControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const bool c0 = (b < 0x20 && b != '\n') || b == 0x7F;
    const bool c1 = b == 0xC2 && next >= 0x80 && next <= 0x9F;
    const bool stray = b >= 0x80 && b < 0xC0 && (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80);
    if (c0 || c1 || stray) return std::to_string(i) + ": " + std::to_string(b);
  }
  return {};
}

class TagfilePlainTextTest : public TagfileTest {
 protected:
  // PLC1 (symbolic) with the visible symbols Motor and the hostile name, and
  // PLC2 whose Vext Path holds an escape sequence. The Lookup Table names
  // both symbols.
  std::string BuildHostileTagFile() {
    const std::string path = folder_.File("hostile.ssd");
    tag_file_test::TagFileBuilder builder(path);
    builder.AddResource("PLC1").AddResource("PLC2", "/programs/\x1b]0;title\x07.vext");
    builder.AddSymbol("PLC1", "Motor", "MW2").AddSymbol("PLC1", kHostile, "MW4");
    builder.AddLookupTable().AddLookupRow("PLC1\\Motor", "_MW2{WORD}").AddLookupRow("PLC1\\" + kHostile, "_MW4{WORD}");
    builder.Database().Execute("UPDATE [Tag List PLC1] SET [Visible] = 2, [Access] = 3");
    builder.Close();
    return path;
  }
};

TEST_F(TagfilePlainTextTest, ControlCharactersAreShownEscapedInEveryPlainOutput) {
  const std::string path = BuildHostileTagFile();
  const std::string hostile_path = folder_.File("new\x1b[31m\n.ssd");
  const std::string hostile_path_shown = folder_.File("new\\x1b[31m\\x0a.ssd");
  struct Case {
    std::vector<std::string> args;
    std::string out;  // expected in standard output
    std::string err;  // expected in standard error
  };
  const Case cases[] = {
      {{"lookup", path, "PLC1\\" + kHostile}, "PLC1\\" + kHostileShown, ""},
      {{"lookup", path, "PLC1\\Pump\x1b[5m"}, "PLC1\\Pump\\x1b[5m", "not found: PLC1\\Pump\\x1b[5m"},
      {{"browse", path, "PLC1"}, kHostileShown, ""},
      {{"browse", path}, "/programs/\\x1b]0;title\\x07.vext", ""},
      {{"browse", path, "PLC\x1b[2J"}, "", "no such position: PLC\\x1b[2J"},
      {{"attrs", path, "PLC1\\\x1b[2J"}, "", "attributes of PLC1\\\\x1b[2J"},
      {{"info", path}, "/programs/\\x1b]0;title\\x07.vext", ""},
      {{"create", hostile_path}, "created " + hostile_path_shown + "\n", ""},
      {{"info", hostile_path}, "File: " + hostile_path_shown + "\n", ""},
      {{"lookup-table", hostile_path}, "generated the Lookup Table of " + hostile_path_shown + ": 0 entries\n", ""},
      {{"info", folder_.File("gone\x1b[8m.ssd")}, "", "cannot open " + folder_.File("gone\\x1b[8m.ssd")},
      {{"register", folder_.File("gone\x1b[8m.so")}, "", "cannot load " + folder_.File("gone\\x1b[8m.so")},
      {{"frobnicate\x1b[2J"}, "", "unknown command 'frobnicate\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunTagfile(c.args);
    EXPECT_EQ(RawControl(result.out), "") << c.args[0] << ": " << result.out;
    EXPECT_EQ(RawControl(result.err), "") << c.args[0] << ": " << result.err;
    EXPECT_THAT(result.out, HasSubstr(c.out)) << c.args[0];
    EXPECT_THAT(result.err, HasSubstr(c.err)) << c.args[0];
  }
}

TEST_F(TagfilePlainTextTest, JsonEscapesControlCharactersByItsOwnRules) {
  const std::string path = BuildHostileTagFile();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"lookup", path, "PLC1\\" + kHostile, "PLC1\\\x7f"}, {"browse", path, "PLC1"}, {"browse", path}}) {
    const CommandResult result = RunJson(args);
    EXPECT_EQ(RawControl(result.out), "") << result.out;
    EXPECT_THAT(result.out, HasSubstr("\\u001b")) << args[0];
  }
  const CommandResult lookup = RunJson({"lookup", path, "PLC1\\" + kHostile, "PLC1\\\x7f"});
  // A byte that is no UTF-8 becomes U+FFFD.
  EXPECT_THAT(lookup.out, HasSubstr("\"PLC1\\\\Bad\\u001b[2J\\u009b\xEF\xBF\xBD"
                                    "1m\""));
  EXPECT_THAT(lookup.out, HasSubstr("\"PLC1\\\\\\u007f\""));
}

}  // namespace
}  // namespace tagfile_test
