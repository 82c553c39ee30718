// The subcommands of tagfile: their names, help texts, arguments and the
// functions that run them.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tagfile/arguments.h"

namespace tagfile {

struct Invocation {
  const Arguments& args;
  std::ostream& out;
  bool json;
  std::string module_path;  // --module, or empty
};

// One argument of a subcommand as the command line declares it.
struct ArgumentSpec {
  enum class Kind {
    kPositional,      // one word
    kPositionalList,  // the rest of the words
    kFlag,            // --tree
    kText,            // --generator PATH
    kNumber,          // --seed N: a whole number, 0 or more
    kSize,            // --size S|M|L
    kTextList,        // --connection C, repeatable
    kDate,            // --timestamp DATE: ISO 8601 (see iso_date.h)
    kWordList,        // --set ID=VALUE...: one or more words, repeatable
  };
  std::string_view name;  // "FILE", "--size"
  Kind kind;
  std::string_view value_name;  // shown after an option: "N", "PATH"
  std::string_view help;        // one line of at most 54 columns
};

struct Command {
  // One word ("info"), or a group's word and the command's ("resource add").
  std::string_view name;
  std::string_view synopsis;  // the usage line after "tagfile "
  std::string_view summary;   // one line for the command list
  std::string_view help;      // the paragraph of --help, lines of at most 78 columns
  std::vector<ArgumentSpec> arguments;
  int (*run)(const Invocation&);
};

// A word that stands before the commands of a group ("resource" of
// "resource add"); its --help lists them.
struct CommandGroup {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  std::string_view help;
};

std::span<const Command> AllCommands();
std::span<const CommandGroup> AllCommandGroups();

int RunCreate(const Invocation& call);
int RunInfo(const Invocation& call);
int RunGenerate(const Invocation& call);
int RunLookupTable(const Invocation& call);
int RunLookup(const Invocation& call);
int RunBrowse(const Invocation& call);
int RunAttrs(const Invocation& call);
int RunProps(const Invocation& call);
int RunInsert(const Invocation& call);
int RunElementGet(const Invocation& call);
int RunElementSet(const Invocation& call);
int RunRegister(const Invocation& call);
int RunResources(const Invocation& call);
int RunResourceAdd(const Invocation& call);
int RunResourceSet(const Invocation& call);
int RunResourceDelete(const Invocation& call);
int RunResourceDefault(const Invocation& call);
int RunConnections(const Invocation& call);
int RunConnectionAdd(const Invocation& call);
int RunConnectionDelete(const Invocation& call);
int RunConnectionDefault(const Invocation& call);
int RunSymbols(const Invocation& call);
int RunSymbolAdd(const Invocation& call);
int RunSymbolGet(const Invocation& call);
int RunSymbolSet(const Invocation& call);
int RunSymbolDelete(const Invocation& call);
int RunBlocks(const Invocation& call);
int RunBlockAdd(const Invocation& call);
int RunBlockGet(const Invocation& call);
int RunBlockSet(const Invocation& call);
int RunBlockDelete(const Invocation& call);
int RunMemberAdd(const Invocation& call);
int RunAddNode(const Invocation& call);
int RunAddLeaf(const Invocation& call);
int RunDelete(const Invocation& call);
int RunCopy(const Invocation& call);
int RunMap(const Invocation& call);
int RunExport(const Invocation& call);

// The positional arguments, checked against their count; throws a usage error.
const std::string& FileArgument(const Invocation& call, std::size_t minimum = 1, std::size_t maximum = 1);

}  // namespace tagfile
