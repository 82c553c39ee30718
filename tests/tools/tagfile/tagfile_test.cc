// The tagfile command on small tag files: each subcommand's tables and JSON,
// exit statuses and the one-line messages of failures.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/tagfile/tagfile_fixture.h"
#include "tfplatform/registry/registry.h"
#include "tfserver/class_ids.h"

namespace tagfile_test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// Each command name must appear in the general usage after two spaces and before one space, so a
// name that only occurs inside other text does not count. Each command's own --help must exit 0
// and name its usage line.
TEST_F(TagfileTest, HelpListsEveryCommandAndEachCommandHasItsOwn) {
  CommandResult usage = RunTagfile({"--help"});
  EXPECT_EQ(usage.exit_status, 0);
  for (const char* command : {"create", "info", "generate", "lookup-table", "lookup", "browse", "attrs"}) {
    EXPECT_THAT(usage.out, HasSubstr(std::string("  ") + command + " ")) << command;
    CommandResult help = RunTagfile({command, "--help"});
    EXPECT_EQ(help.exit_status, 0) << command;
    EXPECT_THAT(help.out, HasSubstr(std::string("Usage: tagfile ") + command)) << command;
  }
}

// Every case is a mistake on the command line and must exit with 2. Files, names and modules that
// fail give 1 in the later tests. Messages are matched as substrings of standard error.
TEST_F(TagfileTest, CommandLineMistakesExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Status 2, rather than the 1 that an unopenable file gives, means each of these is rejected
  // before any attempt to open a.ssd.
  const Case cases[] = {
      {{}, "Usage: tagfile"},
      {{"frobnicate"}, "tagfile: unknown command 'frobnicate'"},
      {{"info"}, "tagfile: missing FILE"},
      {{"info", "a.ssd", "b.ssd"}, "tagfile: unexpected argument 'b.ssd'"},
      {{"browse", "a.ssd", "--depth"}, "tagfile: unknown option --depth"},
      {{"lookup", "a.ssd"}, "tagfile: missing arguments"},
      {{"generate", "a.ssd"}, "tagfile: generate needs --size S, M or L"},
      {{"generate", "a.ssd", "--size", "XL"}, "tagfile: --size must be S, M or L, not 'XL'"},
      {{"generate", "a.ssd", "--size", "S", "--symbols", "-3"}, "tagfile: option --symbols needs a whole number"},
  };
  for (const Case& c : cases) {
    CommandResult result = RunTagfile(c.args);
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_THAT(result.err, HasSubstr(c.message));
  }
}

// Creating a file prints one line on standard output and nothing on standard error; info then
// reads the new file back.
TEST_F(TagfileTest, CreateMakesATagFileWithAnEmptyResourceTable) {
  const std::string path = folder_.File("new.ssd");
  CommandResult created = RunTagfile({"create", path});
  ASSERT_EQ(created.exit_status, 0) << created.err;
  EXPECT_EQ(created.out, "created " + path + "\n");
  EXPECT_EQ(created.err, "");

  CommandResult info = RunTagfile({"info", path});
  ASSERT_EQ(info.exit_status, 0) << info.err;
  EXPECT_THAT(info.out, HasSubstr("Resources: 0"));
  // MatchesRegex must match the whole output. The (.|\n)* on either side lets the line sit
  // anywhere, and the newlines around it pin it to a whole line.
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nResource +0\n(.|\n)*"));
  // The file has no Lookup Table before info opens it. LookupTableBuildsTheTableOnce shows that a
  // later info on the same kind of file reports "yes, 0 rows".
  EXPECT_THAT(info.out, HasSubstr("Lookup Table: none before this run"));
}

// BuildSmallTagFile is expected to give PLC1 as a symbolic resource with 3 Tag List rows and 2
// Structure rows, PLC2 as a controller with a program path and an empty Tag List, and a Lookup
// Table of 2 rows.
TEST_F(TagfileTest, InfoListsResourcesTheirKindsAndRowCounts) {
  const std::string path = BuildSmallTagFile();
  CommandResult info = RunTagfile({"info", path});
  ASSERT_EQ(info.exit_status, 0) << info.err;
  EXPECT_THAT(info.out, HasSubstr("Resources: 2"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nPLC1 +symbolic +<Symbolic>\n(.|\n)*"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nPLC2 +controller +/programs/line2.vext\n(.|\n)*"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nTag List PLC1 +3\n(.|\n)*"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nStructure PLC1 +2\n(.|\n)*"));
  EXPECT_THAT(info.out, MatchesRegex("(.|\n)*\nTag List PLC2 +0\n(.|\n)*"));
  EXPECT_THAT(info.out, HasSubstr("Lookup Table: yes, 2 rows"));

  CommandResult json = RunJson({"info", path});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  const nlohmann::json document = ParseJson(json.out);
  const nlohmann::json plc1 = ElementWith(document, "/resources", "name", "PLC1");
  EXPECT_EQ(plc1.value("kind", ""), "symbolic");
  EXPECT_EQ(ElementWith(document, "/resources", "name", "PLC2").value("kind", ""), "controller");
  // Table names with spaces are plain keys under "tables" in the JSON pointer.
  EXPECT_EQ(At(plc1, "/tables/Tag List PLC1"), 3);
  EXPECT_EQ(At(document, "/lookupTable/exists"), true);
}

// A path that does not exist and a text file fail the same way for each reading command: exit 1,
// nothing on standard output, and one line naming the path, a reason and E_DATABASEERROR with its
// code.
TEST_F(TagfileTest, FilesThatCannotBeOpenedFailWithTheStatusCode) {
  const std::string missing = folder_.File("missing.ssd");
  const std::string not_a_tag_file = folder_.File("notes.ssd");
  std::ofstream(not_a_tag_file) << "This is a text file, not a tag file.\n";
  for (const std::string& path : {missing, not_a_tag_file}) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"info", path}, {"lookup", path, "PLC1\\Motor"}, {"browse", path}, {"lookup-table", path}}) {
      CommandResult result = RunTagfile(args);
      EXPECT_EQ(result.exit_status, 1) << args[0] << " " << path;
      EXPECT_THAT(result.err,
                  MatchesRegex("tagfile: cannot open " + path + ": [^\n]*: E_DATABASEERROR \\(0xC0040212\\)\n"))
          << args[0];
      EXPECT_EQ(result.out, "") << args[0];
    }
  }
  // None of the four commands may create the missing file when it tries to open it.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Several names may follow the file. Each name is printed as it was typed, and plc1/o'brien,
// written in lower case with a slash, still resolves to its entry.
TEST_F(TagfileTest, LookupGivesRuntimeNamesAndServers) {
  const std::string path = BuildSmallTagFile();
  CommandResult found = RunTagfile({"lookup", path, "PLC1\\Motor", "plc1/o'brien"});
  ASSERT_EQ(found.exit_status, 0) << found.err;
  EXPECT_THAT(found.out, MatchesRegex("NAME +RUNTIME NAME +SERVER\n"
                                      "PLC1\\\\Motor +DB1.DBW0 +@TessaroNET\n"
                                      "plc1/o'brien +MW10 +@TessaroNET\n"));

  // The entries keep the order of the names given, so entries/0 is the first name.
  CommandResult json = RunJson({"lookup", path, "PLC1\\Motor"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  const nlohmann::json document = ParseJson(json.out);
  EXPECT_EQ(At(document, "/entries/0/name"), "PLC1\\Motor");
  EXPECT_EQ(At(document, "/entries/0/runtimeName"), "DB1.DBW0");
}

// A missing name does not stop the others: found rows are still printed, the missing row carries
// its status, and the exit status is 1 once all names are done.
TEST_F(TagfileTest, LookupReportsUnknownNamesAndExitsWithOne) {
  const std::string path = BuildSmallTagFile();
  CommandResult result = RunTagfile({"lookup", path, "PLC1\\Motor", "PLC1\\Pump"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.out, HasSubstr("DB1.DBW0"));
  EXPECT_THAT(result.out, MatchesRegex("(.|\n)*PLC1\\\\Pump +not found: E_NOSUCHITEM \\(0xC0048101\\)\n"));
  // With one missing name, standard error names it. With two (below), it gives the count and the
  // first one.
  EXPECT_EQ(result.err, "tagfile: not found: PLC1\\Pump: E_NOSUCHITEM (0xC0048101)\n");

  CommandResult json = RunJson({"lookup", path, "PLC1\\Pump", "X\\Y"});
  EXPECT_EQ(json.exit_status, 1);
  const nlohmann::json document = ParseJson(json.out);
  const nlohmann::json pump = ElementWith(document, "/entries", "name", "PLC1\\Pump");
  // The default of true makes the check fail when "found" is absent.
  EXPECT_EQ(pump.value("found", true), false);
  EXPECT_EQ(pump.value("status", ""), "E_NOSUCHITEM");
  EXPECT_EQ(json.err, "tagfile: 2 names not found, first PLC1\\Pump: E_NOSUCHITEM (0xC0048101)\n");
}

TEST_F(TagfileTest, AModuleThatCannotBeLoadedIsNamed) {
  const std::string path = BuildSmallTagFile();
  // --module comes before the command, and a path that cannot be loaded is named in the error with
  // exit status 1.
  CommandResult result = RunTagfile({"--module", folder_.File("nothing.so"), "info", path});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.err, HasSubstr("tagfile: cannot load the module " + folder_.File("nothing.so") + ": "));
}

TEST_F(TagfileTest, RegisterRunsEachModulesSelfRegistration) {
  // register runs the module's self-registration, which writes into the registry file in the test
  // folder, where the .dcf key is expected.
  CommandResult result = RunJson({"register", TAGFILE_HOSTCONFIG_MODULE});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(At(ParseJson(result.out), "/registered/0"), TAGFILE_HOSTCONFIG_MODULE);
  std::ifstream registry(folder_.File("registry"));
  std::stringstream text;
  text << registry.rdbuf();
  EXPECT_THAT(text.str(), HasSubstr("[HKEY_CLASSES_ROOT\\.dcf]"));

  CommandResult missing = RunTagfile({"register", folder_.File("nothing.so")});
  EXPECT_EQ(missing.exit_status, 1);
  // This wording differs from --module's "cannot load the module", so the two failures can be told
  // apart.
  EXPECT_THAT(missing.err, HasSubstr("tagfile: cannot load " + folder_.File("nothing.so") + ": "));
}

// Each refusal must be a single line: the failed prefix, the reason, no blank line, and exactly
// one newline at the end.
TEST_F(TagfileTest, RegisterNamesTheModuleTheStatusAndWhyTheRegistryRefused) {
  const std::string registry = folder_.File("registry");
  const std::string module = TAGFILE_HOSTCONFIG_MODULE;
  const std::string failed = "tagfile: cannot register " + module + ": SELFREG_E_CLASS (0x80040201): ";
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"TFSERVER REGISTRY 1\n[HKEY_LOCAL_MACHINE\\A\nEND\n",
       "the registry file " + registry + " does not parse (ERROR_BADDB): line 2: a key line without its closing ']'"},
      {"TFSERVER REGISTRY 1\n\n[HKEY_CLASSES_ROOT\\A]\n",
       "the registry file " + registry + " does not parse (ERROR_BADDB): no end line END"},
  };
  for (const Case& c : cases) {
    { std::ofstream(registry, std::ios::binary | std::ios::trunc) << c.text; }
    CommandResult result = RunTagfile({"register", module});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_THAT(result.err, AllOf(HasSubstr(failed + c.reason), Not(HasSubstr("\n\n")), MatchesRegex("[^\n]*\n")));
    EXPECT_EQ(result.out, "");
    std::ifstream in(registry, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A refused registration must leave the registry text exactly as it was written.
    EXPECT_EQ(text.str(), c.text) << "the file is left as it was";
  }

  // A registry that may not be written.
  { std::ofstream(registry, std::ios::binary | std::ios::trunc) << "TFSERVER REGISTRY 1\nEND\n"; }
  // Only read permission is left, so writing the registry back must fail with ERROR_ACCESS_DENIED.
  std::filesystem::permissions(registry, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  CommandResult read_only = RunTagfile({"register", module});
  EXPECT_EQ(read_only.exit_status, 1);
  EXPECT_THAT(read_only.err,
              HasSubstr(failed + "the registry file " + registry + " cannot be written (ERROR_ACCESS_DENIED)"));
}

// Browsing lists one level only. At the root it lists the resources, at PLC1 it lists Motor and
// the branch DB1, and Speed, which lies below DB1, is absent.
TEST_F(TagfileTest, BrowseListsOneLevelAtAPosition) {
  const std::string path = BuildSmallTagFile();
  CommandResult root = RunTagfile({"browse", path});
  ASSERT_EQ(root.exit_status, 0) << root.err;
  EXPECT_THAT(root.out, MatchesRegex("(.|\n)*\nPLC1 +resource +<Symbolic>\nPLC2 +resource +/programs/line2.vext\n"));

  CommandResult plc1 = RunTagfile({"browse", path, "PLC1"});
  ASSERT_EQ(plc1.exit_status, 0) << plc1.err;
  EXPECT_THAT(plc1.out, MatchesRegex("(.|\n)*\nMotor +leaf +DB1,W0 +WORD +18 VT_UI2 +RW\n(.|\n)*"));
  EXPECT_THAT(plc1.out, MatchesRegex("(.|\n)*\nDB1 +branch +(.|\n)*"));
  EXPECT_THAT(plc1.out, Not(HasSubstr("Speed")));

  CommandResult json = RunJson({"browse", path, "\\SYM:\\PLC1"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  ElementWith(ParseJson(json.out), "/entries", "fullName", "\\SYM:\\PLC1\\Motor");
}

// --tree indents each level by two more spaces, with children directly after their parent: DB1,
// then Speed, then Motor and O'Brien, then PLC2. The JSON nests the same entries under children.
TEST_F(TagfileTest, BrowseTreeWalksEveryLevelIndented) {
  const std::string path = BuildSmallTagFile();
  CommandResult tree = RunTagfile({"browse", path, "--tree"});
  ASSERT_EQ(tree.exit_status, 0) << tree.err;
  EXPECT_THAT(tree.out,
              MatchesRegex("(.|\n)*\nPLC1 +resource +<Symbolic>\n  DB1 +branch +DB1 .*\n    Speed +leaf +DB1.DBW0 .*\n"
                           "  Motor +leaf .*\n  O'Brien +leaf .*\nPLC2 +resource .*\n"));
  CommandResult json = RunJson({"browse", path, "--tree"});
  ASSERT_EQ(json.exit_status, 0) << json.err;
  const nlohmann::json document = ParseJson(json.out);
  const nlohmann::json plc1 = ElementWith(document, "/entries", "name", "PLC1");
  const nlohmann::json db1 = ElementWith(plc1, "/children", "name", "DB1");
  ElementWith(db1, "/children", "name", "Speed");
}

TEST_F(TagfileTest, BrowseAtAnUnknownPositionFails) {
  const std::string path = BuildSmallTagFile();
  CommandResult result = RunTagfile({"browse", path, "PLC9"});
  EXPECT_EQ(result.exit_status, 1);
  // An unknown position is a failure with status 1 and E_NOSUCHITEM, not an empty listing.
  EXPECT_EQ(result.err, "tagfile: no such position: PLC9: E_NOSUCHITEM (0xC0048101)\n");
}

// The attributes come in ID order: 1, 5, 102 and 103. Each value carries its readable form where
// one is printed.
TEST_F(TagfileTest, AttrsShowTypeAccessAndRange) {
  const std::string path = BuildSmallTagFile();
  CommandResult motor = RunTagfile({"attrs", path, "PLC1\\Motor"});
  ASSERT_EQ(motor.exit_status, 0) << motor.err;
  EXPECT_THAT(motor.out, MatchesRegex("ID +ATTRIBUTE +VALUE\n"
                                      "1 +Item Canonical Data Type +18 \\(VT_UI2\\)\n"
                                      "5 +Item Access Rigths +3 \\(read/write\\)\n"
                                      "102 +High EU +100\n"
                                      "103 +Low EU +-5\n"));
  CommandResult brien = RunJson({"attrs", path, "PLC1\\O'Brien"});
  ASSERT_EQ(brien.exit_status, 0) << brien.err;
  const nlohmann::json document = ParseJson(brien.out);
  EXPECT_EQ(ElementWith(document, "/attributes", "id", 1).value("typeName", ""), "VT_I2");
  EXPECT_EQ(ElementWith(document, "/attributes", "id", 5).value("access", ""), "read");
}

TEST_F(TagfileTest, AttrsOfAnUnknownNameFail) {
  const std::string path = BuildSmallTagFile();
  CommandResult result = RunTagfile({"attrs", path, "PLC1\\Pump"});
  EXPECT_EQ(result.exit_status, 1);
  // After the status, the message ends with the reason the name space gives.
  EXPECT_EQ(result.err,
            "tagfile: cannot list the attributes of PLC1\\Pump: E_NOSUCHITEM (0xC0048101): no such element in the name "
            "space\n");
}

}  // namespace
}  // namespace tagfile_test

namespace tagfile_test {
namespace {

// Registers the server class in the test's registry with `modulePath`.
void RegisterServerClass(const std::string& module_path) {
  // The default value of CLSID\{server class}\InprocServer32 under HKEY_CLASSES_ROOT names the
  // module to load. The ASSERTs return only from this helper.
  tf::RegKey key;
  const std::string name = "CLSID\\" + tf::GuidToString(CLSID_TagFileServer) + "\\InprocServer32";
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, key.Put(), nullptr),
            ERROR_SUCCESS);
  // The byte count includes the terminating NUL.
  ASSERT_EQ(RegSetValueEx(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module_path.c_str()),
                          static_cast<DWORD>(module_path.size() + 1)),
            ERROR_SUCCESS);
}

// How many times a tagfile run made a Lookup Table: the statements of the run
// are logged by a preloaded library.
int LookupTableBuilds(const std::vector<std::string>& args, const std::string& log) {
  // Any log left by an earlier run is removed, so only this run's statements are counted.
  std::filesystem::remove(log);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_before = asan != nullptr ? asan : "";
  // The preloaded library comes before the sanitizer's runtime.
  ::setenv("ASAN_OPTIONS", (asan_before + ":verify_asan_link_order=0").c_str(), 1);
  ::setenv("LD_PRELOAD", TAGFILE_SQL_LOG_PRELOAD, 1);
  ::setenv("TFS_SQL_LOG", log.c_str(), 1);
  const CommandResult result = RunTagfile(args);
  ::unsetenv("TFS_SQL_LOG");
  ::unsetenv("LD_PRELOAD");
  // ASAN_OPTIONS is restored as it was, and unset when it was not set before.
  asan != nullptr ? ::setenv("ASAN_OPTIONS", asan_before.c_str(), 1) : ::unsetenv("ASAN_OPTIONS");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::ifstream statements(log);
  int builds = 0;
  for (std::string line; std::getline(statements, line);) {
    // Each CREATE TABLE for "Lookup Table" counts as one build.
    if (line.starts_with("CREATE TABLE \"Lookup Table\"")) ++builds;
  }
  return builds;
}

// Each run builds the table exactly once, whether the file had no table, already had one, or had
// one rebuilt by the previous run.
TEST_F(TagfileTest, LookupTableBuildsTheTableOnce) {
  // Opening a file without a Lookup Table builds it; that build is the one.
  const std::string empty = folder_.File("empty.ssd");
  ASSERT_EQ(RunTagfile({"create", empty}).exit_status, 0);
  EXPECT_EQ(LookupTableBuilds({"lookup-table", empty}, folder_.File("empty.log")), 1);
  const std::string with_table = BuildSmallTagFile();
  EXPECT_EQ(LookupTableBuilds({"lookup-table", with_table}, folder_.File("small.log")), 1);
  EXPECT_EQ(LookupTableBuilds({"lookup-table", with_table}, folder_.File("again.log")), 1);

  // What was built is the Lookup Table of the file's tables.
  CommandResult found = RunTagfile({"lookup", with_table, "PLC1\\Motor"});
  EXPECT_EQ(found.exit_status, 0) << found.err;
  // The table built by the earlier run on the empty file was kept, with no rows.
  CommandResult info = RunTagfile({"info", empty});
  EXPECT_THAT(info.out, HasSubstr("Lookup Table: yes, 0 rows"));
}

// Without --module, tagfile loads the registered class. A registered path that does not exist
// fails with CO_E_DLLNOTFOUND, --module bypasses it, and registering the real module makes the
// plain run work.
TEST_F(TagfileTest, TheRegisteredServerClassComesFirstAndModuleOverridesIt) {
  const std::string path = BuildSmallTagFile();
  RegisterServerClass(folder_.File("gone/ovtagsrv.so"));
  CommandResult registered = RunTagfile({"lookup", path, "PLC1\\Motor"});
  EXPECT_EQ(registered.exit_status, 1);
  EXPECT_EQ(registered.err,
            "tagfile: cannot get the class object of the tag-file server: CO_E_DLLNOTFOUND (0x800401F8)\n");

  CommandResult overridden = RunTagfile({"--module", TAGFILE_MODULE, "lookup", path, "PLC1\\Motor"});
  EXPECT_EQ(overridden.exit_status, 0) << overridden.err;

  RegisterServerClass(TAGFILE_MODULE);
  CommandResult fixed = RunTagfile({"lookup", path, "PLC1\\Motor"});
  EXPECT_EQ(fixed.exit_status, 0) << fixed.err;
  EXPECT_THAT(fixed.out, HasSubstr("DB1.DBW0"));
}

}  // namespace
}  // namespace tagfile_test
