// tagfile: the command-line tool for tag files. It reaches a tag file through
// the module's interfaces exactly as a host does (see module_session.h).
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tfplatform/com/status.h"
#include "tools/tagfile/command_line.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/tool_error.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // With --json a failure is also an error object on standard output.
  const bool json = tagfile::AsksForJson(args);
  try {
    return tagfile::RunCommandLine(args);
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
