// The command list: names, usage lines, help texts and options.
#include <array>

#include "tools/tagfile/commands.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

const std::array<Command, 8> kCommands = {{
    {"create",
     "create FILE",
     "create a new, empty tag file (only the Resource table)",
     "Creates FILE through the server object's Create; an existing file is replaced.",
     {},
     RunCreate},
    {"info",
     "info FILE",
     "resources, their kinds, row counts and the Lookup Table",
     "Lists the resources of FILE (symbolic when their Vext Path is \"<Symbolic>\", else controller), the\n"
     "row count of every table and whether a Lookup Table exists (as found before the server object opens\n"
     "the file: opening creates a missing one).",
     {},
     RunInfo},
    {"generate",
     "generate FILE --size S|M|L [--seed N] [--resources N --symbolic N --symbols N --blocks N --members N]",
     "fill a tag file with a deterministic data set",
     "Creates FILE through the server object's Create when it is missing, then adds the data set's\n"
     "resources. --size picks S, M or L; the other options change single counts of that size (per\n"
     "resource: --symbols plain symbols, --blocks blocks, --members members per block). Does not make the\n"
     "Lookup Table: run lookup-table afterwards. A FILE that already holds resources or their tables (an\n"
     "interrupted run leaves some) is refused before anything is written: recreate it with create.\n"
     "The data set generator tfgenerate does the work; --generator PATH names it (default: the one beside\n"
     "tagfile, else the one in its build tree).",
     {{}, {"--size", "--seed", "--resources", "--symbolic", "--symbols", "--blocks", "--members", "--generator"}},
     RunGenerate},
    {"lookup-table",
     "lookup-table FILE",
     "regenerate the Lookup Table (IUpdate2::CreateLookUpTable)",
     "Opens FILE and regenerates its Lookup Table from the resources' tables (a missing one is built by\n"
     "the open itself). Fails also when the entries of resources whose tables could not be read are\n"
     "missing (S_FALSE).",
     {},
     RunLookupTable},
    {"lookup",
     "lookup FILE NAME...",
     "runtime names and servers of element names (LookupVar)",
     "Looks the full element names up (INSInfo2::LookupVar, FullName 1). Names that the tag file does\n"
     "not hold are reported with E_NOSUCHITEM and make the exit status 1.",
     {},
     RunLookup},
    {"browse",
     "browse FILE [POSITION] [--tree]",
     "list the name space at a position (GetNSEntries)",
     "Sets the position (INSInfo2::ChangePos, direction 0; the root when POSITION is missing) and lists\n"
     "one level (GetNSEntries, ordering 0x30). --tree lists every level below, indented.",
     {{"--tree"}, {}},
     RunBrowse},
    {"attrs",
     "attrs FILE NAME",
     "attributes of an item (QueryAttributeIDs, GetDescription)",
     "Lists the attributes of the full element name NAME: canonical data type (variant type number and\n"
     "name), access rights, engineering-unit range.",
     {},
     RunAttrs},
    {"register",
     "register MODULE...",
     "run the self-registration of component modules (DllRegisterServer)",
     "Loads each module file and calls its DllRegisterServer, which writes its classes to the registry\n"
     "(TFSERVER_REGISTRY, else /etc/tfserver/registry). Registering tfhostconfig.so lets server objects\n"
     "read the distribution configuration distrconfig.dcf.",
     {},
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
