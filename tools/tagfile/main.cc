// tagfile: the command-line tool for tag files. It reaches a tag file through
// the module's interfaces exactly as a host does (see module_session.h).
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tfplatform/com/status.h"
#include "tools/tagfile/arguments.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

constexpr std::string_view kCommonOptions =
    "Options of every command:\n"
    "  --json         JSON on standard output instead of tables\n"
    "  --module PATH  load the server class from this module file (default: the registered class,\n"
    "                 else ovtagsrv.so beside tagfile or in its build tree)\n"
    "  --help         this text\n";

void PrintUsage(std::ostream& out) {
  out << "usage: tagfile [--json] [--module PATH] COMMAND [ARGS...]\n\nCommands:\n";
  for (const Command& command : AllCommands()) {
    std::string name(command.name);
    name.resize(14, ' ');
    out << "  " << name << command.summary << '\n';
  }
  out << '\n' << kCommonOptions << "\n'tagfile COMMAND --help' describes one command.\n";
}

void PrintCommandHelp(const Command& command, std::ostream& out) {
  out << "usage: tagfile " << command.synopsis << "\n\n" << command.help << "\n\n" << kCommonOptions;
}

int Main(const std::vector<std::string>& args) {
  // Options of every command may also come before the command's name.
  std::vector<std::string> leading;
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    leading.push_back(args[i]);
    if (args[i] == "--module" && i + 1 < args.size()) leading.push_back(args[++i]);
  }
  if (i == args.size()) {
    const bool help = !leading.empty() && (leading.front() == "--help" || leading.front() == "-h");
    PrintUsage(help ? std::cout : std::cerr);
    return help ? 0 : kExitUsage;
  }
  const std::string& name = args[i];
  const Command* command = nullptr;
  for (const Command& candidate : AllCommands()) {
    if (candidate.name == name) command = &candidate;
  }
  if (command == nullptr) ThrowUsage("unknown command '" + name + "' (tagfile --help lists them)");

  std::vector<std::string> rest = leading;
  rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  const Arguments parsed(rest, command->options);
  if (parsed.Has("--help")) {
    PrintCommandHelp(*command, std::cout);
    return 0;
  }
  const Invocation call{parsed, std::cout, parsed.Has("--json"), parsed.Value("--module").value_or("")};
  const int status = command->run(call);
  std::cout.flush();
  return status;
}

}  // namespace
}  // namespace tagfile

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // With --json a failure is also an error object on standard output.
  const bool json = tagfile::AsksForJson(args);
  try {
    return tagfile::Main(args);
  } catch (const tagfile::ToolError& error) {
    // Messages echo arguments, file contents and the loader's texts.
    std::cout.flush();
    if (json) tagfile::WriteJsonError(std::cout, error);
    std::cerr << "tagfile: " << tagfile::PlainText(error.what()) << '\n';
    return error.ExitStatus();
  } catch (const std::bad_alloc&) {
    if (json) tagfile::WriteJsonError(std::cout, "out of memory: E_OUTOFMEMORY (0x8007000E)", E_OUTOFMEMORY);
    std::cerr << "tagfile: out of memory: E_OUTOFMEMORY (0x8007000E)\n";
    return tagfile::kExitFailure;
  } catch (const std::exception& error) {
    if (json) tagfile::WriteJsonError(std::cout, error.what(), std::nullopt);
    std::cerr << "tagfile: " << tagfile::PlainText(error.what()) << '\n';
    return tagfile::kExitFailure;
  }
}
