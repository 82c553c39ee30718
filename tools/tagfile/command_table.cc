// The command list: names, usage lines, help texts and arguments.
#include <array>

#include "tools/tagfile/commands.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

using Kind = ArgumentSpec::Kind;

// Each entry holds, in order, the full name, the usage synopsis, the one-line summary, the help
// paragraph, the argument specs and the run function. RunCommandLine registers them in this order,
// so this is the order of the help's command list. A two-word name puts the command under the
// group of its first word. Specs are declared in the listed order, so FILE is the first
// positional, which FileArgument relies on. An empty value name marks positionals and flags.
const auto kCommands = std::to_array<Command>({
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
    {"props",
     "props FILE NAME [ID...] [--set ID=VALUE...]",
     "read or write any attributes of a symbol or member",
     "Reads the attributes ID of the element NAME (PLC1\\Motor, a symbol;\n"
     "PLC1\\DB1\\a, a member of a block's tree) in one call, or every attribute the\n"
     "element has when no ID is given, and shows each value with its error code\n"
     "(0 ok, 1 none for this element). --set writes the values given in one call\n"
     "instead and shows each error code (0 taken or ignored, 2 wrong type) and the\n"
     "status. ID is a number or a word, VALUE typed by it: datatype (1: INT,\n"
     "REAL, ... or a number), timestamp (4: 2026-12-16T09:30:00), access (5: r, w,\n"
     "rw), euhi (102), eulo (103: numbers), address (5000), connection (5001),\n"
     "blocktype (5003: texts), visible (5002: yes, no), lowbounds (5005),\n"
     "highbounds (5006: whole numbers joined by commas, one per dimension, e.g.\n"
     "lowbounds=0,1 highbounds=9,3; members only, both together), size (5007),\n"
     "offset (5008: whole numbers; members only).",
     {{"FILE", Kind::kPositional, "", "the tag file"},
      {"NAME", Kind::kPositional, "", "the element's full name, e.g. PLC1\\DB1\\a"},
      {"ID", Kind::kPositionalList, "", "attributes to read (default: all it has)"},
      {"--set", Kind::kWordList, "ID=VALUE", "write these attributes; repeatable"}},
     RunProps},
    {"insert",
     "insert FILE NAME [--set ID=VALUE...]",
     "insert a symbol or a block member with attributes",
     "Inserts the element NAME with the attributes given (IDs and VALUEs as for\n"
     "'tagfile props') through a block's interface: PLC1\\Motor a symbol,\n"
     "PLC1\\DB1\\a a member of DB1's tree, placed behind the members of smaller\n"
     "offset, the rows behind it moved up. Any block of the resource serves; a\n"
     "resource without a block gets one for the call that is removed again, all\n"
     "in one transaction. Shows each attribute's error code and the status.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"NAME", Kind::kPositional, "", "the new element's full name, e.g. PLC1\\DB1\\a"},
      {"--set", Kind::kWordList, "ID=VALUE", "its attributes; repeatable"}},
     RunInsert},
    {"get",
     "get FILE POSITION",
     "show the properties of an element of the tree",
     "Shows Visible, Access, Address and Connection of the element at POSITION, the\n"
     "tree cursor of an editing tool: the elements joined by /, e.g. PLC1/DB1/a (a\n"
     "resource, a symbol, a member of a block symbol's tree; empty for the root). A\n"
     "symbol of a block reads from the top row of its tree. At the root and at a\n"
     "resource no row holds them: the levels' values are shown, and Connection is\n"
     "the resource's default connection.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"POSITION", Kind::kPositional, "", "the element, e.g. PLC1/DB1/a"}},
     RunElementGet},
    {"set",
     "set FILE POSITION [--visible yes|no] [--access r|w|rw] [--address A]\n"
     "                        [--connection C]",
     "change the properties of an element of the tree",
     "Changes the properties of the element at POSITION (as for 'tagfile get') that\n"
     "the options name, each in one operation, and shows them afterwards; should one\n"
     "fail, those before it stay. A symbol's row and the top row of its tree change\n"
     "together; --visible also changes every member below the element. At the root\n"
     "and at a resource nothing is kept, and an address is refused; a symbolic\n"
     "resource's addresses are not set here.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"POSITION", Kind::kPositional, "", "the element, e.g. PLC1/DB1/a"},
      {"--visible", Kind::kText, "yes|no", "whether the name space shows the element"},
      {"--access", Kind::kText, "r|w|rw", "readable, writable or both"},
      {"--address", Kind::kText, "A", "the controller address"},
      {"--connection", Kind::kText, "C", "the connection the element is read over"}},
     RunElementSet},
    {"register",
     "register MODULE...",
     "register component modules in the registry",
     "Loads each module file and runs its self-registration, which writes its\n"
     "classes to the registry (TFSERVER_REGISTRY, else /etc/tfserver/registry).\n"
     "Registering tfhostconfig.so lets the server read the distribution\n"
     "configuration distrconfig.dcf.",
     {{"MODULE", Kind::kPositionalList, "", "module files, e.g. tfhostconfig.so"}},
     RunRegister},
    {"resources",
     "resources FILE",
     "list the resources with all their properties",
     "Lists every resource of FILE with its properties as the server gives them:\n"
     "Vext Path, DCOM address, instance name, moniker, version, time stamp, whether\n"
     "it is the default resource and whether it is marked as changed (dirty).",
     {{"FILE", Kind::kPositional, "", "the tag file to list"}},
     RunResources},
    {"resource add",
     "resource add FILE NAME [--vext-path P] [--dcom-address A]\n"
     "                        [--instance I] [--connection C]...",
     "add a resource with its tables",
     "Adds the resource NAME to FILE: its row and its tables (Tag List, Structure,\n"
     "Bounds, Block and Connection). The server keeps the first 50 characters of\n"
     "NAME without . / \\ [ ] ` ! and leading blanks; the name kept is shown.\n"
     "Without --vext-path the resource is symbolic (its symbols are edited by\n"
     "hand). The moniker is made from the DCOM address and the instance name.\n"
     "Each --connection adds a connection; the first becomes the default.",
     {{"FILE", Kind::kPositional, "", "the tag file to add to"},
      {"NAME", Kind::kPositional, "", "the new resource's name"},
      {"--vext-path", Kind::kText, "P", "the controller program's path (default: <Symbolic>)"},
      {"--dcom-address", Kind::kText, "A", "the host of the controller's engine"},
      {"--instance", Kind::kText, "I", "the instance name of the controller's engine"},
      {"--connection", Kind::kTextList, "C", "a connection to the controller; repeatable"}},
     RunResourceAdd},
    {"resource set",
     "resource set FILE NAME [--vext-path P] [--dcom-address A]\n"
     "                        [--instance I] [--moniker M] [--version V]\n"
     "                        [--timestamp DATE] [--dirty]",
     "change the properties of a resource",
     "Changes the properties of the resource NAME of FILE that the options name;\n"
     "the others stay as they are. A new DCOM address or instance name renews the\n"
     "moniker too, unless --moniker is given. DATE is local time\n"
     "(2026-12-16T09:30:00, 2026-12-16T09:30 or 2026-12-16) or a moment with its\n"
     "zone (2026-12-16T08:30:00Z, 2026-12-16T09:30:00+01:00). The changes are\n"
     "written one after the other: should one fail, those before it stay.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"NAME", Kind::kPositional, "", "the resource's name"},
      {"--vext-path", Kind::kText, "P", "the controller program's path (<Symbolic> for a\nresource edited by hand)"},
      {"--dcom-address", Kind::kText, "A", "the host of the controller's engine"},
      {"--instance", Kind::kText, "I", "the instance name of the controller's engine"},
      {"--moniker", Kind::kText, "M", "the moniker of the controller's engine"},
      {"--version", Kind::kText, "V", "the version text"},
      {"--timestamp", Kind::kDate, "DATE", "the time stamp"},
      {"--dirty", Kind::kFlag, "", "mark the resource as changed (a mark that stays)"}},
     RunResourceSet},
    {"resource delete",
     "resource delete FILE NAME",
     "delete a resource with its tables",
     "Deletes the resource NAME of FILE: its row and its tables with every symbol,\n"
     "block and connection. Its names stay in the Lookup Table until\n"
     "'tagfile lookup-table FILE' rebuilds it.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"NAME", Kind::kPositional, "", "the resource's name"}},
     RunResourceDelete},
    {"resource default",
     "resource default FILE NAME",
     "make a resource the default one",
     "Makes NAME the default resource of FILE; no other resource stays the default.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"NAME", Kind::kPositional, "", "the resource's name"}},
     RunResourceDefault},
    {"connections",
     "connections FILE RESOURCE",
     "list the connections of a resource",
     "Lists the connections over which the resource RESOURCE of FILE is reached,\n"
     "and which of them is the default.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"}},
     RunConnections},
    {"connection add",
     "connection add FILE RESOURCE NAME",
     "add a connection to a resource",
     "Adds the connection NAME to the resource RESOURCE of FILE, exactly as written\n"
     "(blanks included). A new connection is not the default: 'tagfile connection\n"
     "default' makes it so.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"NAME", Kind::kPositional, "", "the new connection's name"}},
     RunConnectionAdd},
    {"connection delete",
     "connection delete FILE RESOURCE NAME",
     "delete a connection of a resource",
     "Deletes the connection NAME of the resource RESOURCE of FILE. When it was the\n"
     "default, the resource has none until another connection is made the default.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"NAME", Kind::kPositional, "", "the connection's name"}},
     RunConnectionDelete},
    {"connection default",
     "connection default FILE RESOURCE NAME",
     "make a connection the resource's default one",
     "Makes NAME the default connection of the resource RESOURCE of FILE; no other\n"
     "connection of the resource stays the default.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"NAME", Kind::kPositional, "", "the connection's name"}},
     RunConnectionDefault},
    {"symbols",
     "symbols FILE RESOURCE",
     "list the symbols of a resource with their columns",
     "Lists every symbol of the resource RESOURCE of FILE with its columns as the\n"
     "server's symbol table gives them: address, data type, access rights,\n"
     "visibility, source, connection, engineering range and time stamp. The symbol\n"
     "table lists no names, so the names are read from FILE itself.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"}},
     RunSymbols},
    {"symbol add",
     "symbol add FILE RESOURCE NAME [--address A] [--type T]\n"
     "                        [--block-type B] [--access r|w|rw] [--visible yes|no]\n"
     "                        [--connection C] [--eu-hi X] [--eu-lo Y]\n"
     "                        [--source mapped|edited|inserted] [--time DATE]",
     "add a symbol to a resource",
     "Adds the symbol NAME to the resource RESOURCE of FILE with the columns the\n"
     "options give; the others stay empty or 0. The server drops the blanks of the\n"
     "address and the block type and writes a leading I as E and Q as A (IW 4 is\n"
     "kept as EW4). T is a data type's name (BOOL, BYTE, WORD, INT, DINT, REAL,\n"
     "STRING, DB, ...) or its number. DATE is local time (2026-12-16T09:30:00) or\n"
     "a moment with its zone (2026-12-16T08:30:00Z). A name that exists is refused.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"NAME", Kind::kPositional, "", "the new symbol's name"},
      {"--address", Kind::kText, "A", "the controller address, e.g. MW10 or DB1,W0"},
      {"--type", Kind::kText, "T", "the data type: a name such as WORD, or a number"},
      {"--block-type", Kind::kText, "B", "the block type of a data block symbol"},
      {"--access", Kind::kText, "r|w|rw", "readable, writable or both"},
      {"--visible", Kind::kText, "yes|no", "whether the name space shows the symbol"},
      {"--connection", Kind::kText, "C", "the connection the symbol is read over"},
      {"--eu-hi", Kind::kText, "X", "the high limit of the engineering range"},
      {"--eu-lo", Kind::kText, "Y", "the low limit of the engineering range"},
      {"--source", Kind::kText, "S", "who wrote it: mapped, edited or inserted"},
      {"--time", Kind::kDate, "DATE", "the time stamp"}},
     RunSymbolAdd},
    {"symbol get",
     "symbol get FILE RESOURCE NAME",
     "show the columns of a symbol",
     "Shows every column of the symbol NAME of the resource RESOURCE of FILE as the\n"
     "server's symbol table gives it.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"NAME", Kind::kPositional, "", "the symbol's name"}},
     RunSymbolGet},
    {"symbol set",
     "symbol set FILE RESOURCE NAME [--address A] [--type T]\n"
     "                        [--block-type B] [--access r|w|rw] [--visible yes|no]\n"
     "                        [--connection C] [--eu-hi X] [--eu-lo Y]\n"
     "                        [--source mapped|edited|inserted] [--time DATE]",
     "change the columns of a symbol",
     "Changes the columns of the symbol NAME of the resource RESOURCE of FILE that\n"
     "the options name, in one operation; the others stay as they are. Texts are\n"
     "kept exactly as given. T and DATE as for 'tagfile symbol add'.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"NAME", Kind::kPositional, "", "the symbol's name"},
      {"--address", Kind::kText, "A", "the controller address, e.g. MW10 or DB1,W0"},
      {"--type", Kind::kText, "T", "the data type: a name such as WORD, or a number"},
      {"--block-type", Kind::kText, "B", "the block type of a data block symbol"},
      {"--access", Kind::kText, "r|w|rw", "readable, writable or both"},
      {"--visible", Kind::kText, "yes|no", "whether the name space shows the symbol"},
      {"--connection", Kind::kText, "C", "the connection the symbol is read over"},
      {"--eu-hi", Kind::kText, "X", "the high limit of the engineering range"},
      {"--eu-lo", Kind::kText, "Y", "the low limit of the engineering range"},
      {"--source", Kind::kText, "S", "who wrote it: mapped, edited or inserted"},
      {"--time", Kind::kDate, "DATE", "the time stamp"}},
     RunSymbolSet},
    {"symbol delete",
     "symbol delete FILE RESOURCE NAME",
     "delete a symbol of a resource",
     "Deletes the symbol NAME of the resource RESOURCE of FILE. Its name stays in\n"
     "the Lookup Table until 'tagfile lookup-table FILE' rebuilds it.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"NAME", Kind::kPositional, "", "the symbol's name"}},
     RunSymbolDelete},
    {"blocks",
     "blocks FILE RESOURCE",
     "list the data blocks of a resource",
     "Lists every data block of the resource RESOURCE of FILE with its tag name,\n"
     "size and time stamp, as the server's blocks collection gives them.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"}},
     RunBlocks},
    {"block add",
     "block add FILE RESOURCE BLOCKTYPE [--tag-name N] [--size S]\n"
     "                        [--time DATE]",
     "add a data block to a resource",
     "Adds the data block BLOCKTYPE (e.g. DB10; the server drops its blanks) to the\n"
     "resource RESOURCE of FILE, stamped with DATE or else the current time. Its\n"
     "members follow with 'tagfile member add'. A block type that exists is\n"
     "refused.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"BLOCKTYPE", Kind::kPositional, "", "the new block's type"},
      {"--tag-name", Kind::kText, "N", "the name of the block's symbol"},
      {"--size", Kind::kText, "S", "the block's size"},
      {"--time", Kind::kDate, "DATE", "the time stamp (default: now)"}},
     RunBlockAdd},
    {"block get",
     "block get FILE RESOURCE BLOCKTYPE",
     "show the properties of a data block",
     "Shows the tag name, size and time stamp of the data block BLOCKTYPE of the\n"
     "resource RESOURCE of FILE.",
     {{"FILE", Kind::kPositional, "", "the tag file to look in"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"BLOCKTYPE", Kind::kPositional, "", "the block's type"}},
     RunBlockGet},
    {"block set",
     "block set FILE RESOURCE BLOCKTYPE [--tag-name N] [--size S]\n"
     "                        [--time DATE]",
     "change the properties of a data block",
     "Changes the properties of the data block BLOCKTYPE of the resource RESOURCE\n"
     "of FILE that the options name; the others stay as they are. DATE as for\n"
     "'tagfile block add'.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"BLOCKTYPE", Kind::kPositional, "", "the block's type"},
      {"--tag-name", Kind::kText, "N", "the name of the block's symbol"},
      {"--size", Kind::kText, "S", "the block's size"},
      {"--time", Kind::kDate, "DATE", "the time stamp"}},
     RunBlockSet},
    {"block delete",
     "block delete FILE RESOURCE BLOCKTYPE",
     "delete a data block with its members",
     "Deletes the data block BLOCKTYPE of the resource RESOURCE of FILE with all\n"
     "its members.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"BLOCKTYPE", Kind::kPositional, "", "the block's type"}},
     RunBlockDelete},
    {"member add",
     "member add FILE RESOURCE BLOCK NAME --level L --offset O --size S\n"
     "                        (--type T | --struct TYPE | --block TYPE)\n"
     "                        [--connection C] [--dims LO:HI,...]",
     "append a member to a data block",
     "Appends the member NAME to the data block BLOCK of the resource RESOURCE of\n"
     "FILE: an elementary member of data type T, a structure of type TYPE or a call\n"
     "of the block TYPE. L is its depth (2 for a member of the block itself, 3 for\n"
     "a member of a structure at depth 2, ...), O its offset in bits. A member is\n"
     "always written at the end of the resource's members: add a block's members\n"
     "right after the block, each structure followed by its own members, before\n"
     "the next block. --dims makes it an array: 0:9,1:3 for [0..9, 1..3].",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"RESOURCE", Kind::kPositional, "", "the resource's name"},
      {"BLOCK", Kind::kPositional, "", "the block's type"},
      {"NAME", Kind::kPositional, "", "the new member's name"},
      {"--level", Kind::kText, "L", "its depth, 2 or more (required)"},
      {"--offset", Kind::kText, "O", "its offset in bits (required)"},
      {"--size", Kind::kText, "S", "its size (required)"},
      {"--type", Kind::kText, "T", "an elementary member of this data type"},
      {"--struct", Kind::kText, "TYPE", "a structure of this type"},
      {"--block", Kind::kText, "TYPE", "a call of this block"},
      {"--connection", Kind::kText, "C", "the connection (not with --block)"},
      {"--dims", Kind::kText, "LO:HI,...", "the bounds of each array dimension"}},
     RunMemberAdd},
    {"add-node",
     "add-node FILE POSITION NAME",
     "add a node to the tree of a symbolic resource",
     "Adds the node NAME below POSITION in FILE. POSITION is the tree cursor: a\n"
     "symbolic resource (R1) makes NAME a new top-level node, with its symbol and\n"
     "its top-level member; an element of its tree (R1/N1/N2) gets NAME as its\n"
     "last child. The server keeps the first 255 characters of NAME without . / \\.\n"
     "A top-level name that the resource has already, as a symbol or as any member,\n"
     "is refused.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"POSITION", Kind::kPositional, "", "the resource or the element: R1/N1"},
      {"NAME", Kind::kPositional, "", "the new node's name"}},
     RunAddNode},
    {"add-leaf",
     "add-leaf FILE POSITION NAME [--address A] [--connection C]\n"
     "                        [--access r|w|rw]",
     "add a leaf to the tree of a symbolic resource",
     "Adds the leaf NAME below POSITION in FILE, with its own address: at a\n"
     "symbolic resource (R1) a symbol, below an element (R1/N1) its last child.\n"
     "NAME is kept as add-node keeps it, the address up to 255 characters.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"POSITION", Kind::kPositional, "", "the resource or the element: R1/N1"},
      {"NAME", Kind::kPositional, "", "the new leaf's name"},
      {"--address", Kind::kText, "A", "the leaf's address"},
      {"--connection", Kind::kText, "C", "the connection it is read over"},
      {"--access", Kind::kText, "r|w|rw", "readable, writable or both (default: rw)"}},
     RunAddLeaf},
    {"delete",
     "delete FILE POSITION",
     "delete an element with its subtree",
     "Deletes the element at POSITION in FILE with its whole subtree. POSITION\n"
     "names an element below a resource: R1/N1 deletes the top-level node or\n"
     "symbol N1 of R1 with its symbol and block rows, R1/N1/N2 the member N2 of\n"
     "N1's tree. A member the tree does not hold deletes nothing. A resource is\n"
     "deleted with 'tagfile resource delete'.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"POSITION", Kind::kPositional, "", "the element: R1/N1 or R1/N1/N2"}},
     RunDelete},
    {"copy",
     "copy FILE NEWNAME [--size]",
     "write compacted copies of a tag file",
     "Writes a compacted copy of FILE under NEWNAME with its last three characters\n"
     "replaced by ssd (COPY.ssd for copy.wsd), and with --size one under NEWNAME\n"
     "itself too. The names are upper-cased; a name that is FILE's own is skipped.\n"
     "Each copy is written aside and put in place whole; a file already under\n"
     "a copy's name is replaced, unless it is open elsewhere or no file.",
     {{"FILE", Kind::kPositional, "", "the tag file to copy"},
      {"NEWNAME", Kind::kPositional, "", "the copy's name"},
      {"--size", Kind::kFlag, "", "write the copy under NEWNAME as well"}},
     RunCopy},
    {"map",
     "map FILE INPUT [--format json|csv] [--dry-run | --no-batch]",
     "import resources, symbols and blocks as one mapping run",
     "Runs one mapping run on FILE from the description in INPUT (JSON, or CSV when\n"
     "its name ends in .csv; see the README for both formats): the resources it\n"
     "names are added or changed, their connections, symbols and blocks written,\n"
     "the mapped symbols and the blocks the input no longer names removed, and the\n"
     "Lookup Table made anew. Resources the input does not name stay as they are.\n"
     "The run is one batch: an invalid input, a failing call, a full disk or a\n"
     "killed run leave FILE as it was. --dry-run counts what would change and\n"
     "writes nothing. --no-batch commits every call on its own, as a tool that\n"
     "knows no batch writes: slower, and a failure halfway keeps what was written.",
     {{"FILE", Kind::kPositional, "", "the tag file to change"},
      {"INPUT", Kind::kPositional, "", "the description to import"},
      {"--format", Kind::kText, "json|csv", "the input's format (else by its name)"},
      {"--dry-run", Kind::kFlag, "", "count what would change, write nothing"},
      {"--no-batch", Kind::kFlag, "", "commit every call on its own"}},
     RunMap},
    {"export",
     "export FILE [--format json|csv] [--resource R] [--output PATH]",
     "write resources, symbols and blocks as a mapping file",
     "Writes the resources of FILE with their connections, symbols and data blocks\n"
     "(each with its members) as a mapping description in JSON or CSV, to standard\n"
     "output or to PATH. The export reads FILE as it stood when the export began,\n"
     "while other programs may go on writing it. PATH is written as PATH.tmp and\n"
     "renamed when complete, and standard output gets the text only when it is\n"
     "complete: a failed export writes nothing. The format is JSON unless --format\n"
     "says otherwise or PATH ends in .csv. With --json only a failure is a JSON\n"
     "document; the output is the description itself.",
     {{"FILE", Kind::kPositional, "", "the tag file to export"},
      {"--format", Kind::kText, "json|csv", "the format (default: by PATH's extension, else json)"},
      {"--resource", Kind::kText, "R", "only the resource R"},
      {"--output", Kind::kText, "PATH", "the file to write (default: standard output)"}},
     RunExport},
});

// Matched by name against the first word of the two-word commands. Each entry gives the group's
// synopsis, its summary in the top-level list and its help paragraph. A group named here that no
// command uses never appears, because groups are created only while the commands are registered.
const auto kGroups = std::to_array<CommandGroup>({
    {"resource", "resource add|set|delete|default FILE NAME [OPTIONS]",
     "add, change or delete a resource, or pick the default",
     "Changes the resources of FILE through the server: 'add' makes a new resource\n"
     "with its tables, 'set' changes its properties, 'delete' removes it with its\n"
     "tables, 'default' makes it the default resource. A command that finds FILE\n"
     "being written by another program waits up to 10 seconds for it, then fails\n"
     "and leaves FILE as it was. 'tagfile resource COMMAND --help' describes one."},
    {"connection", "connection add|delete|default FILE RESOURCE NAME", "add, delete or pick the default connection",
     "Changes the connections of the resource RESOURCE of FILE through the server:\n"
     "'add' adds one, 'delete' deletes one, 'default' makes one the default. A\n"
     "command that finds FILE being written by another program waits up to 10\n"
     "seconds for it, then fails and leaves FILE as it was.\n"
     "'tagfile connection COMMAND --help' describes one."},
    {"symbol", "symbol add|get|set|delete FILE RESOURCE NAME [OPTIONS]", "add, show, change or delete a symbol",
     "Reads and changes the symbols of the resource RESOURCE of FILE through the\n"
     "server's symbol table: 'add' adds one, 'get' shows its columns, 'set' changes\n"
     "them, 'delete' removes it. 'tagfile symbol COMMAND --help' describes one."},
    {"block", "block add|get|set|delete FILE RESOURCE BLOCKTYPE [OPTIONS]", "add, show, change or delete a data block",
     "Reads and changes the data blocks of the resource RESOURCE of FILE through the\n"
     "server's blocks collection: 'add' adds one, 'get' shows it, 'set' changes it,\n"
     "'delete' removes it with its members. 'tagfile block COMMAND --help'\n"
     "describes one."},
    {"member", "member add FILE RESOURCE BLOCK NAME OPTIONS", "append a member to a data block",
     "Writes the members of a data block through the block's interface: 'add'\n"
     "appends one. 'tagfile member add --help' describes it."},
});

}  // namespace

// A span over the static table, so it stays valid for the whole run.
std::span<const Command> AllCommands() { return kCommands; }

// Also static, so AddGroup can keep pointers into it.
std::span<const CommandGroup> AllCommandGroups() { return kGroups; }

// Checks that the number of positionals lies between minimum and maximum and returns the first one
// as FILE. The reference points into call.args and lives as long as call.args does.
const std::string& FileArgument(const Invocation& call, std::size_t minimum, std::size_t maximum) {
  const auto& positionals = call.args.Positionals();
  // With no positionals at all, FILE itself is missing. Otherwise a later required positional is
  // missing, for example a call with minimum 2 that is given only FILE.
  if (positionals.size() < minimum) ThrowUsage(positionals.empty() ? "missing FILE" : "missing arguments");
  // positionals[maximum] is the first word beyond the allowed count. For browse, with maximum 2,
  // "f p x" names 'x'.
  if (positionals.size() > maximum) ThrowUsage("unexpected argument '" + positionals[maximum] + "'");
  return positionals.front();
}

}  // namespace tagfile
