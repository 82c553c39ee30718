// generate: runs tfgenerate, which fills the tag file with a deterministic
// data set of the generator (creating the file through the server object's
// Create when it is missing) and writes what tagfile generate reports.
#include <string>
#include <vector>

#include "tools/tagfile/commands.h"
#include "tools/tagfile/generator_process.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

// The options tagfile generate passes on, in its command table's order.
constexpr const char* kGenerateOptions[] = {"--size",    "--seed",   "--resources", "--symbolic",
                                            "--symbols", "--blocks", "--members"};

}  // namespace

int RunGenerate(const Invocation& call) {
  const std::string& path = FileArgument(call);
  if (!call.args.Value("--size")) ThrowUsage("generate needs --size S, M or L");
  // The generator names itself as tagfile, so that its messages read as ours.
  std::vector<std::string> args = {"--program-name", "tagfile"};
  if (call.json) args.push_back("--json");
  for (const char* option : kGenerateOptions) {
    if (auto value = call.args.Value(option)) {
      args.push_back(option);
      args.push_back(*value);
    }
  }
  args.push_back("--");
  args.push_back(path);
  return RunGenerator(GeneratorPath(call.args.Value("--generator").value_or("")), args);
}

}  // namespace tagfile
