// tagfile --json as a script reads it: every value under its own name,
// numbers in their shortest exact form, texts in valid UTF-8 whatever a tag
// file holds, and a failure as an error object.
#include <gmock/gmock.h>

#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Adds a tag file whose values test number formatting and the handling of text that is not valid
// UTF-8.
class TagfileJsonTest : public TagfileTest {
 protected:
  // PLC1 (symbolic) with the visible symbols "Ventil Süd" (EU 0.1 to
  // 0.1234567) and "温度", and the resource "PLC\x9b", whose name holds a
  // byte that is no UTF-8.
  std::string BuildFileWithOddValues() {
    const std::string path = folder_.File("odd.ssd");
    tag_file_test::TagFileBuilder builder(path);
    // 0x9b on its own is a UTF-8 continuation byte without a lead byte, so the resource's name is
    // not valid UTF-8.
    builder.AddResource("PLC1").AddResource("PLC\x9b", "/programs/line3.vext");
    builder.AddSymbol("PLC1", "Ventil Süd", "MW2").AddSymbol("PLC1", "温度", "MW4");
    builder.AddLookupTable().AddLookupRow("PLC1\\Ventil Süd", "_MW2{WORD}");
    builder.Database().Execute(
        "UPDATE [Tag List PLC1] SET [Visible] = 2, [Access] = 3, [EULo] = 0.1, [EUHi] = 0.1234567");
    builder.Close();
    return path;
  }
};

TEST_F(TagfileJsonTest, BrowseAndAttrsNameEveryAttribute) {
  const std::string path = BuildSmallTagFile();
  const nlohmann::json plc1 = ParseJson(RunJson({"browse", path, "PLC1"}).out);
  const nlohmann::json motor = ElementWith(plc1, "/entries", "name", "Motor");
  struct Case {
    std::string name;
    nlohmann::json value;
  };
  // The expected values follow from the fixture: Access 3 shows as "RW", and the EU limits are the
  // -5 and 100 set for every PLC1 row.
  const Case symbol_cases[] = {{"Address", "DB1,W0"}, {"Variant Type", 18}, {"Access", "RW"},
                               {"Type Name", "WORD"}, {"EULo", -5},         {"EUHi", 100}};
  for (const Case& c : symbol_cases) {
    // value() with a null default turns a missing "value" into null, so a missing field fails the
    // comparison instead of throwing.
    EXPECT_EQ(ElementWith(motor, "/attributes", "name", c.name).value("value", nlohmann::json()), c.value) << c.name;
  }
  EXPECT_EQ(ElementWith(motor, "/attributes", "name", "Address").value("index", 0), 1);

  const nlohmann::json root = ParseJson(RunJson({"browse", path}).out);
  const nlohmann::json plc2 = ElementWith(root, "/entries", "name", "PLC2");
  // PLC2's Vext Path is the second argument the fixture passed to AddResource.
  EXPECT_EQ(ElementWith(plc2, "/attributes", "name", "Vext Path").value("value", ""), "/programs/line2.vext");

  const nlohmann::json attrs = ParseJson(RunJson({"attrs", path, "PLC1\\Motor"}).out);
  const nlohmann::json high = ElementWith(attrs, "/attributes", "name", "High EU");
  EXPECT_EQ(high.value("id", 0), 102);
  EXPECT_EQ(high.value("value", nlohmann::json()), 100);
}

TEST_F(TagfileJsonTest, NumbersArePrintedInTheirShortestExactForm) {
  const std::string path = BuildFileWithOddValues();
  const CommandResult plain = RunTagfile({"attrs", path, "PLC1\\Ventil Süd"});
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  // The regex ends in "\n", so High EU and Low EU must be the last two lines of the plain listing.
  EXPECT_THAT(plain.out, MatchesRegex("(.|\n)*\n102 +High EU +0.1234567\n103 +Low EU +0.1\n"));

  const CommandResult json = RunJson({"attrs", path, "PLC1\\Ventil Süd"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  // The raw text is checked, because parsing would hide how many digits were printed; the line
  // below then checks that the printed 0.1 reads back as exactly 0.1.
  EXPECT_THAT(json.out, AllOf(HasSubstr("\"value\": 0.1234567\n"), HasSubstr("\"value\": 0.1\n")));
  EXPECT_EQ(ElementWith(ParseJson(json.out), "/attributes", "id", 103).value("value", 0.0), 0.1);
}

TEST_F(TagfileJsonTest, NamesOutsideAsciiStayReadableAndBytesThatAreNoUtf8BecomeReplacementCharacters) {
  const std::string path = BuildFileWithOddValues();
  const CommandResult browse = RunJson({"browse", path, "PLC1"});
  ASSERT_EQ(browse.exit_status, 0) << browse.err;
  EXPECT_THAT(browse.out, AllOf(HasSubstr("\"Ventil Süd\""), HasSubstr("\"温度\"")));
  ElementWith(ParseJson(browse.out), "/entries", "name", "温度");

  // The resource's name is also the key of its table counts.
  const CommandResult info = RunJson({"info", path});
  ASSERT_EQ(info.exit_status, 0) << info.err;
  // "\xEF\xBF\xBD" is U+FFFD, the replacement character, in UTF-8; the invalid byte must become it
  // both in the resource name and in the key of its table counts.
  const nlohmann::json odd = ElementWith(ParseJson(info.out), "/resources", "name", "PLC\xEF\xBF\xBD");
  EXPECT_TRUE(At(odd, "/tables").contains("Tag List PLC\xEF\xBF\xBD")) << info.out;
}

TEST_F(TagfileJsonTest, AFailureIsAnErrorObjectOnStandardOutputAndAMessageOnStandardError) {
  const std::string path = BuildSmallTagFile();
  const std::string missing = folder_.File("missing.ssd");
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string message;
    // status and code: Failures without a status, such as a refused generate or a missing
    // argument, must give null for both.
    nlohmann::json status;  // null when the failure has no status code
    nlohmann::json code;
  };
  const Case cases[] = {
      {{"info", missing},
       1,
       "cannot open " + missing + ": the file does not exist: E_DATABASEERROR (0xC0040212)",
       "E_DATABASEERROR",
       "0xC0040212"},
      {{"browse", path, "PLC9"}, 1, "no such position: PLC9: E_NOSUCHITEM (0xC0048101)", "E_NOSUCHITEM", "0xC0048101"},
      {{"attrs", path, "PLC1\\Pump"},
       1,
       "cannot list the attributes of PLC1\\Pump: E_NOSUCHITEM (0xC0048101)",
       "E_NOSUCHITEM",
       "0xC0048101"},
      {{"generate", path, "--size", "S"},
       1,
       "cannot generate into " + path + ": the file already holds resources",
       nullptr,
       nullptr},
      {{"info"}, 2, "missing FILE", nullptr, nullptr},
  };
  // For each case: one line on standard error, the same message without "tagfile: " and the
  // newline in the JSON, and no other key beside "error".
  for (const Case& c : cases) {
    const CommandResult result = RunJson(c.args);
    EXPECT_EQ(result.exit_status, c.exit_status) << c.message;
    // "[^\n]*\n" lets standard error hold exactly one line.
    EXPECT_THAT(result.err, AllOf(HasSubstr("tagfile: " + c.message), MatchesRegex("[^\n]*\n")));
    const nlohmann::json document = ParseJson(result.out);
    EXPECT_THAT(At(document, "/error/message").get<std::string>(), HasSubstr(c.message));
    EXPECT_EQ(result.err, "tagfile: " + At(document, "/error/message").get<std::string>() + "\n");
    EXPECT_EQ(At(document, "/error/status"), c.status) << c.message;
    EXPECT_EQ(At(document, "/error/code"), c.code) << c.message;
    EXPECT_EQ(document.size(), 1U) << "nothing but the error: " << result.out;
  }
}

TEST_F(TagfileJsonTest, ACommandThatDidPartOfItsWorkGivesThatAndTheErrorInOneDocument) {
  const std::string path = BuildSmallTagFile();
  // The first name resolves and the second does not, so the document holds both the found entry
  // and the error.
  const CommandResult lookup = RunJson({"lookup", path, "PLC1\\Motor", "PLC1\\Pump"});
  EXPECT_EQ(lookup.exit_status, 1);
  EXPECT_EQ(lookup.err, "tagfile: not found: PLC1\\Pump: E_NOSUCHITEM (0xC0048101)\n");
  const nlohmann::json answers = ParseJson(lookup.out);
  // The runtime name is the Lookup Table's "_DB1.DBW0{WORD}" without the leading underscore and
  // the type in braces.
  EXPECT_EQ(ElementWith(answers, "/entries", "name", "PLC1\\Motor").value("runtimeName", ""), "DB1.DBW0");
  EXPECT_EQ(At(answers, "/error/status"), "E_NOSUCHITEM");
  EXPECT_EQ(At(answers, "/error/message"), "not found: PLC1\\Pump: E_NOSUCHITEM (0xC0048101)");

  const std::string no_module = folder_.File("nothing.so");
  // The first module loads and the second does not; "registered" lists only the first, and the
  // status is null because a load failure has no status code.
  const CommandResult registered = RunJson({"register", TAGFILE_HOSTCONFIG_MODULE, no_module});
  EXPECT_EQ(registered.exit_status, 1);
  EXPECT_THAT(registered.err, AllOf(HasSubstr("tagfile: cannot load " + no_module + ": "), MatchesRegex("[^\n]*\n")));
  const nlohmann::json modules = ParseJson(registered.out);
  EXPECT_EQ(At(modules, "/registered"), nlohmann::json::array({TAGFILE_HOSTCONFIG_MODULE}));
  EXPECT_THAT(At(modules, "/error/message").get<std::string>(), HasSubstr("cannot load " + no_module + ": "));
  EXPECT_EQ(At(modules, "/error/status"), nullptr);
}

}  // namespace
}  // namespace tagfile_test
