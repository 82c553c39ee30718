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
  };
  std::string_view name;  // "FILE", "--size"
  Kind kind;
  std::string_view value_name;  // shown after an option: "N", "PATH"
  std::string_view help;        // one line of at most 54 columns
};

struct Command {
  std::string_view name;
  std::string_view synopsis;  // the usage line after "tagfile "
  std::string_view summary;   // one line for the command list
  std::string_view help;      // the paragraph of --help, lines of at most 78 columns
  std::vector<ArgumentSpec> arguments;
  int (*run)(const Invocation&);
};

std::span<const Command> AllCommands();

int RunCreate(const Invocation& call);
int RunInfo(const Invocation& call);
int RunGenerate(const Invocation& call);
int RunLookupTable(const Invocation& call);
int RunLookup(const Invocation& call);
int RunBrowse(const Invocation& call);
int RunAttrs(const Invocation& call);
int RunRegister(const Invocation& call);

// The positional arguments, checked against their count; throws a usage error.
const std::string& FileArgument(const Invocation& call, std::size_t minimum = 1, std::size_t maximum = 1);

}  // namespace tagfile
