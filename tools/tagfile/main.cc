// tagfile: the command-line tool for tag files. It reaches a tag file through
// the module's interfaces exactly as a host does (see module_session.h).
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "tools/tagfile/command_line.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/tool_error.h"

int main(int argc, char** argv) {
  try {
    return tagfile::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const tagfile::ToolError& error) {
    // Messages echo arguments, file contents and the loader's texts.
    std::cout.flush();
    std::cerr << "tagfile: " << tagfile::PlainText(error.what()) << '\n';
    return error.ExitStatus();
  } catch (const std::bad_alloc&) {
    std::cerr << "tagfile: out of memory: E_OUTOFMEMORY (0x8007000E)\n";
    return tagfile::kExitFailure;
  } catch (const std::exception& error) {
    std::cerr << "tagfile: " << tagfile::PlainText(error.what()) << '\n';
    return tagfile::kExitFailure;
  }
}
