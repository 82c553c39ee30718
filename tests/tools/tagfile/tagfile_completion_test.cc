// The bash completion of tagfile: commands, each command's options as its
// --help lists them, and the values of --size.
#include <gmock/gmock.h>

#include <regex>
#include <set>
#include <sstream>

#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

// The words the completion offers for `line` (the cursor at its end), in
// order. bash-completion's helpers are stood in for: words split at blanks,
// file names offered as the one word FILE.
std::vector<std::string> Complete(const std::string& line) {
  // The script stands in for bash-completion before sourcing the real one. _init_completion splits
  // $LINE at blanks and adds an empty word when the line ends in a blank. It then sets cword, cur
  // and prev from the last words, so "tagfile info " gives words (tagfile info ''), cword 2, cur
  // empty and prev info. _filedir answers FILE, complete does nothing, and printf prints COMPREPLY
  // one word per line.
  const std::string script =
      "_init_completion() { words=($LINE); [[ \"$LINE\" == *' ' ]] && words+=(''); cword=$((${#words[@]} - 1));"
      " cur=${words[cword]}; prev=${words[cword-1]}; }\n"
      "_filedir() { COMPREPLY=(FILE); }\n"
      "complete() { :; }\n"
      "source \"$1\"\n"
      "_tagfile\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  ::setenv("LINE", line.c_str(), 1);
  // "bash" becomes $0 and the completion script's path becomes $1, which the script sources. The
  // line itself is read from LINE, so it is never parsed as part of the script's code.
  const CommandResult result = RunProgram("/bin/bash", {"-c", script, "bash", TAGFILE_COMPLETION});
  ::unsetenv("LINE");
  // A failing run is reported with bash's stderr, but the words read so far are still returned to
  // the caller.
  EXPECT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> words;
  std::istringstream lines(result.out);
  // An empty COMPREPLY still makes printf print one empty line. Skipping empty lines turns that
  // into no words, so ElementsAre() means nothing is offered.
  for (std::string word; std::getline(lines, word);) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// ElementsAre checks the order too. The cases cover global options such as --json and --module
// before the command, prefix filtering, and option values that complete to fixed lists, to FILE or
// to nothing.
TEST_F(TagfileTest, CompletionOffersCommandsOptionsAndValues) {
  EXPECT_THAT(
      Complete("tagfile "),
      ElementsAre("create", "info", "generate", "lookup-table", "lookup", "browse", "attrs", "props", "insert", "get",
                  "set", "register", "resources", "resource", "connections", "connection", "symbols", "symbol",
                  "blocks", "block", "member", "add-node", "add-leaf", "delete", "copy", "map", "export"));
  EXPECT_THAT(Complete("tagfile resource "), ElementsAre("add", "set", "delete", "default"));
  // --json ahead of the command is skipped, and the prefix de keeps delete and default in their
  // listed order.
  EXPECT_THAT(Complete("tagfile --json connection de"), ElementsAre("delete", "default"));
  EXPECT_THAT(
      Complete("tagfile resource add f.ssd PLC1 --connection PN1 --"),
      ElementsAre("--json", "--module", "--help", "--vext-path", "--dcom-address", "--instance", "--connection"));
  // An option that takes a free value offers nothing, neither options nor file names.
  EXPECT_THAT(Complete("tagfile resource set --timestamp "), ElementsAre());
  EXPECT_THAT(Complete("tagfile resource delete "), ElementsAre("FILE"));
  // --module consumes x.so as its value, so look is still matched against the command names.
  EXPECT_THAT(Complete("tagfile --json --module x.so look"), ElementsAre("lookup-table", "lookup"));
  EXPECT_THAT(Complete("tagfile --ver"), ElementsAre("--version"));
  EXPECT_THAT(Complete("tagfile generate f.ssd --s"), ElementsAre("--size", "--seed", "--symbolic", "--symbols"));
  EXPECT_THAT(Complete("tagfile generate f.ssd --size "), ElementsAre("S", "M", "L"));
  EXPECT_THAT(Complete("tagfile info "), ElementsAre("FILE"));
  EXPECT_THAT(Complete("tagfile --module "), ElementsAre("FILE"));
  EXPECT_THAT(Complete("tagfile symbol "), ElementsAre("add", "get", "set", "delete"));
  EXPECT_THAT(Complete("tagfile symbol set f.ssd PLC1 X --access "), ElementsAre("r", "w", "rw"));
  EXPECT_THAT(Complete("tagfile symbol add f.ssd PLC1 X --source e"), ElementsAre("edited"));
  EXPECT_THAT(Complete("tagfile member add f.ssd PLC1 DB1 X --type DI"), ElementsAre("DINT"));
  EXPECT_THAT(Complete("tagfile block add f.ssd PLC1 DB1 --size "), ElementsAre());
  EXPECT_THAT(Complete("tagfile member "), ElementsAre("add"));
  EXPECT_THAT(Complete("tagfile export f.ssd --format "), ElementsAre("json", "csv"));
  EXPECT_THAT(Complete("tagfile export f.ssd --output "), ElementsAre("FILE"));
  EXPECT_THAT(Complete("tagfile export f.ssd --resource "), ElementsAre());
  EXPECT_THAT(Complete("tagfile set f.ssd PLC1/DB1 --visible "), ElementsAre("yes", "no"));
  EXPECT_THAT(Complete("tagfile set f.ssd PLC1/DB1 --a"), ElementsAre("--access", "--address"));
  EXPECT_THAT(Complete("tagfile add-leaf f.ssd R1 x --access "), ElementsAre("r", "w", "rw"));
  // Property names complete as key= words; the prefix eu selects both euhi= and eulo=.
  EXPECT_THAT(Complete("tagfile props f.ssd PLC1\\Motor --set eu"), ElementsAre("euhi=", "eulo="));
  // --set is still offered after an earlier --set, so it may be given more than once.
  EXPECT_THAT(Complete("tagfile insert f.ssd PLC1\\X --set size=2 --"),
              ElementsAre("--json", "--module", "--help", "--set"));
  // copy's --size takes no value: a file name follows it.
  EXPECT_THAT(Complete("tagfile copy --size "), ElementsAre("FILE"));
  // After the two file names of copy, its own --size joins the global options.
  EXPECT_THAT(Complete("tagfile copy f.ssd g.wsd --"), ElementsAre("--json", "--module", "--help", "--size"));
}

// For each command, compares the options offered after a file argument with those its --help
// lists. An option added to only one of the two fails with the command named.
TEST_F(TagfileTest, CompletionOffersTheOptionsThatEachCommandsHelpLists) {
  // Counts only lines indented by exactly two spaces that begin with a long option, optionally
  // after "-h,". For "  -h, --help  show this", group 1 is --help; deeper or short-only lines are
  // ignored.
  const std::regex option_line("^  (?:-h,)?(--[a-z-]+).*");
  for (const std::string command : {"create",
                                    "info",
                                    "generate",
                                    "lookup-table",
                                    "lookup",
                                    "browse",
                                    "attrs",
                                    "props",
                                    "insert",
                                    "get",
                                    "set",
                                    "register",
                                    "resources",
                                    "resource add",
                                    "resource set",
                                    "resource delete",
                                    "resource default",
                                    "connections",
                                    "connection add",
                                    "connection delete",
                                    "connection default",
                                    "symbols",
                                    "symbol add",
                                    "symbol get",
                                    "symbol set",
                                    "symbol delete",
                                    "blocks",
                                    "block add",
                                    "block get",
                                    "block set",
                                    "block delete",
                                    "member add",
                                    "map",
                                    "export"}) {
    std::vector<std::string> args;
    std::istringstream words(command);
    // A two-word command such as "resource add" becomes two arguments before --help is appended.
    for (std::string word; words >> word;) args.push_back(word);
    args.push_back("--help");
    const CommandResult help = RunTagfile(args);
    std::set<std::string> listed;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_match(line, match, option_line)) listed.insert(match[1]);
    }
    // " f.ssd --" puts the cursor on a word that is just "--" after a file argument, a prefix that
    // every long option matches.
    const std::vector<std::string> offered = Complete("tagfile " + command + " f.ssd --");
    // Compared as sets, so the order and repeats of help and completion do not matter.
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), listed) << command;
  }
}

}  // namespace
}  // namespace tagfile_test
