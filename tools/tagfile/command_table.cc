// The command list: names, usage lines, help texts and arguments.
#include <array>

#include "tools/tagfile/commands.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

using Kind = ArgumentSpec::Kind;

const std::array<Command, 8> kCommands = {{
    {"create",
     "create FILE [--force]",
     "create a new, empty tag file",
     "Creates FILE as a new, empty tag file. An existing FILE is left as it is\n"
     "unless --force is given; then it is replaced.",
     {{"FILE", Kind::kPositional, "", "the tag file to create"},
      {"--force", Kind::kFlag, "", "replace FILE when it exists"}},
     RunCreate},
    {"info",
     "info FILE",
     "list the resources, row counts and the Lookup Table",
     "Lists the resources of FILE (symbolic or controller), the number of rows of\n"
     "every table and whether FILE has a Lookup Table, as FILE was before this run:\n"
     "opening a tag file builds a missing Lookup Table.",
     {{"FILE", Kind::kPositional, "", "the tag file to describe"}},
     RunInfo},
    {"generate",
     "generate FILE --size S|M|L [--seed N] [--resources N]\n"
     "                        [--symbolic N] [--symbols N] [--blocks N] [--members N]\n"
     "                        [--generator PATH]",
     "fill a tag file with a reproducible test data set",
     "Fills FILE with the reproducible data set of the benchmarks, creating FILE\n"
     "when it is missing. --size picks the data set; the other numbers change single\n"
     "counts of it. A FILE that already holds resources or their tables (an\n"
     "interrupted run leaves some) is refused before anything is written: recreate\n"
     "it with 'tagfile create --force FILE'. Run 'tagfile lookup-table FILE'\n"
     "afterwards to build the Lookup Table.",
     {{"FILE", Kind::kPositional, "", "the tag file to fill"},
      {"--size", Kind::kSize, "S|M|L", "the data set: S, M or L (required)"},
      {"--seed", Kind::kNumber, "N", "the seed of the data set's random choices"},
      {"--resources", Kind::kNumber, "N", "the number of resources"},
      {"--symbolic", Kind::kNumber, "N", "how many of the resources are symbolic"},
      {"--symbols", Kind::kNumber, "N", "plain symbols per resource"},
      {"--blocks", Kind::kNumber, "N", "blocks per resource"},
      {"--members", Kind::kNumber, "N", "members per block"},
      {"--generator", Kind::kText, "PATH",
       "the data set generator tfgenerate to run (default:\nthe one beside tagfile)"}},
     RunGenerate},
    {"lookup-table",
     "lookup-table FILE",
     "rebuild the Lookup Table the server resolves names from",
     "Rebuilds the Lookup Table of FILE, the table the server resolves names from,\n"
     "from the resources' tables and reports how many entries it holds. Fails when\n"
     "the tables of some resources could not be read, so that their entries are\n"
     "missing, and when the table came out empty although the resources hold\n"
     "symbols.",
     {{"FILE", Kind::kPositional, "", "the tag file whose Lookup Table to rebuild"}},
     RunLookupTable},
    {"lookup",
     "lookup FILE NAME...",
     "show the runtime name and server of element names",
     "Looks up each full element name (e.g. PLC1\\Motor) and shows its runtime name\n"
     "and the server that serves it. Names that FILE does not hold are reported as\n"
     "not found and make the exit status 1.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"NAME", Kind::kPositionalList, "", "full element names"}},
     RunLookup},
    {"browse",
     "browse FILE [POSITION] [--tree]",
     "list the name space at a position",
     "Lists the branches and leaves at POSITION (the root when it is missing), names\n"
     "in ascending order, with their address, type and access rights.",
     {{"FILE", Kind::kPositional, "", "the tag file to browse"},
      {"POSITION", Kind::kPositional, "", "where to list, e.g. PLC1\\DB1 (default: the root)"},
      {"--tree", Kind::kFlag, "", "list every level below POSITION too, indented"}},
     RunBrowse},
    {"attrs",
     "attrs FILE NAME",
     "show an item's data type, access rights and range",
     "Shows the attributes of the item NAME: its data type (by its number and name),\n"
     "its access rights and the range of its engineering units.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"NAME", Kind::kPositional, "", "the item's full element name"}},
     RunAttrs},
    {"register",
     "register MODULE...",
     "register component modules in the registry",
     "Loads each module file and runs its self-registration, which writes its\n"
     "classes to the registry (TFSERVER_REGISTRY, else /etc/tfserver/registry).\n"
     "Registering tfhostconfig.so lets the server read the distribution\n"
     "configuration distrconfig.dcf.",
     {{"MODULE", Kind::kPositionalList, "", "module files, e.g. tfhostconfig.so"}},
     RunRegister},
}};

}  // namespace

std::span<const Command> AllCommands() { return kCommands; }

const std::string& FileArgument(const Invocation& call, std::size_t minimum, std::size_t maximum) {
  const auto& positionals = call.args.Positionals();
  if (positionals.size() < minimum) ThrowUsage(positionals.empty() ? "missing FILE" : "missing arguments");
  if (positionals.size() > maximum) ThrowUsage("unexpected argument '" + positionals[maximum] + "'");
  return positionals.front();
}

}  // namespace tagfile
