// The subcommands of tagfile: their names, help texts, options and the
// functions that run them.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tools/tagfile/arguments.h"

namespace tagfile {

struct Invocation {
  const Arguments& args;
  std::ostream& out;
  bool json;
  std::string module_path;  // --module, or empty
};

struct Command {
  std::string_view name;
  std::string_view synopsis;  // the usage line after "tagfile "
  std::string_view summary;   // one line for the command list
  std::string_view help;      // what --help adds below the usage line
  OptionSpec options;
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
