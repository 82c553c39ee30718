// tfgenerate: fills a tag file with a deterministic data set of the generator.
// A missing file is first created by the server object's Create (the module's
// code, linked in), so that it is the file 'tagfile create' makes. tagfile
// generate runs this program and passes its output and exit status on; it
// names itself with --program-name so that the messages read as its own.
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "generator/data_set.h"
#include "generator/generate_options.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/status.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/dao/dao_error.h"
#include "tools/tagfile/arguments.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/parent_process.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/table_census.h"
#include "tools/tagfile/tool_error.h"

namespace {

using tagfile::ThrowIfFailed;
using tagfile::ThrowStatus;
using tagfile::ThrowUsage;
using tagfile::ToolError;

constexpr std::string_view kUsage =
    "usage: tfgenerate FILE --size S|M|L [--seed N] [--resources N --symbolic N --symbols N --blocks N --members N]\n"
    "                  [--json] [--program-name NAME]\n\n"
    "Creates FILE through the server object's Create when it is missing, then adds the data set's\n"
    "resources. --size picks S, M or L; the other options change single counts of that size (per\n"
    "resource: --symbols plain symbols, --blocks blocks, --members members per block). Does not make the\n"
    "Lookup Table. A FILE that already holds resources or their tables (an interrupted run leaves some)\n"
    "is refused before anything is written.\n\n"
    "  --json               the counts as one JSON object on standard output\n"
    "  --program-name NAME  the name messages begin with (default tfgenerate)\n"
    "  --help               this text\n";

// A new, empty tag file made by a server object of the module's class.
void CreateTagFile(const std::string& path) {
  ThrowIfFailed(CoInitialize(nullptr), "cannot enter an apartment");
  struct Apartment {
    ~Apartment() { CoUninitialize(); }
  } apartment;
  tf::ComPtr<ITFEngineer2> server;
  ThrowIfFailed(tfs::CTagFileServer2::CreateInstance(nullptr, IID_ITFEngineer2, server.PutVoid()),
                "cannot make a server object");
  tf::Bstr text = tf::Bstr::FromUtf8(path);
  if (text.IsNull()) throw std::bad_alloc();
  ThrowIfFailed(server->put_TagFile(text.Get()), "cannot set the tag file " + path);
  ThrowIfFailed(server->Create(), "cannot create " + path);
  server->Close();
}

// The data set goes into a tag file without resources only: its names would
// clash with those of a file that holds them, after some batches went in.
// Looked at before anything is written.
void RefuseFileWithResources(const std::string& path) {
  tagfile::ResourceTraces traces;
  try {
    traces = tagfile::FindResourceTraces(path);
  } catch (const tf::dao::DaoError& failure) {
    ThrowStatus(failure.Status(), "cannot generate into " + path + " (" + failure.what() + ")");
  }
  if (traces.Empty()) return;
  std::string held;
  if (traces.resource_rows > 0) {
    held = "resources (" + std::to_string(traces.resource_rows) + " in its Resource table)";
  } else {
    held = "resources' tables without their Resource rows (" + traces.other_tables.front() +
           (traces.other_tables.size() > 1 ? " and " + std::to_string(traces.other_tables.size() - 1) + " more)" : ")");
  }
  throw ToolError("cannot generate into " + path + ": the file already holds " + held +
                  ", maybe from an interrupted run; recreate it with 'tagfile create --force " + path +
                  "' and generate again");
}

void PrintCounts(const std::string& path, bool created, const dataset::DataSetCounts& counts, bool json) {
  if (json) {
    std::cout << tagfile::JsonText({{"file", path},
                                    {"created", created},
                                    {"counts",
                                     {{"resources", counts.resources},
                                      {"symbols", counts.symbols},
                                      {"blocks", counts.blocks},
                                      {"members", counts.members},
                                      {"lookupEntries", counts.lookup_entries}}}});
  } else {
    std::cout << (created ? "created " : "filled ") << tagfile::PlainText(path) << ": " << counts.resources
              << " resources, " << counts.symbols << " symbols, " << counts.blocks << " blocks, " << counts.members
              << " members (" << counts.lookup_entries << " lookup entries once 'tagfile lookup-table' has run)\n";
  }
}

int Generate(const tagfile::Arguments& args) {
  const auto& positionals = args.Positionals();
  if (positionals.empty()) ThrowUsage("missing FILE");
  if (positionals.size() > 1) ThrowUsage("unexpected argument '" + positionals[1] + "'");
  if (args.Value("--module")) ThrowUsage("unknown option --module");
  const std::string& path = positionals.front();
  const dataset::DataSetSpec spec = dataset::SpecFromArguments(args);

  std::error_code error;
  const bool created = !std::filesystem::exists(path, error);
  if (created) CreateTagFile(path);
  RefuseFileWithResources(path);
  dataset::DataSetCounts counts;
  try {
    tagfile::ProgressDisplay progress("generating");
    counts = dataset::GenerateTagFile(path, spec, [&progress](double fraction) { progress.Set(fraction); });
  } catch (const tf::dao::DaoError& failure) {
    ThrowStatus(failure.Status(), "cannot generate into " + path + " (" + failure.what() + ")");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    throw ToolError("cannot generate into " + path + ": " + failure.what());
  }
  PrintCounts(path, created, counts, args.Has("--json"));
  std::cout.flush();
  return 0;
}

// The --program-name value, looked for before the whole command line is
// parsed, so that a usage error already carries it.
std::string ProgramName(const std::vector<std::string>& args) {
  std::string name = "tfgenerate";
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--program-name" && i + 1 < args.size()) name = args[i + 1];
    if (args[i].starts_with("--program-name=")) name = args[i].substr(args[i].find('=') + 1);
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  tagfile::EndWithStartingTagfile();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string program = "tfgenerate";
  // With --json a failure is also an error object on standard output.
  const bool json = tagfile::AsksForJson(args);
  try {
    program = ProgramName(args);
    const tagfile::Arguments parsed(args, dataset::GenerateOptions());
    if (parsed.Has("--help")) {
      std::cout << kUsage;
      return 0;
    }
    return Generate(parsed);
  } catch (const ToolError& error) {
    // Messages echo arguments and the engine's texts.
    std::cout.flush();
    if (json) tagfile::WriteJsonError(std::cout, error);
    std::cerr << tagfile::PlainText(program) << ": " << tagfile::PlainText(error.what()) << '\n';
    return error.ExitStatus();
  } catch (const std::bad_alloc&) {
    if (json) tagfile::WriteJsonError(std::cout, "out of memory: E_OUTOFMEMORY (0x8007000E)", E_OUTOFMEMORY);
    std::cerr << tagfile::PlainText(program) << ": out of memory: E_OUTOFMEMORY (0x8007000E)\n";
    return tagfile::kExitFailure;
  } catch (const std::exception& error) {
    if (json) tagfile::WriteJsonError(std::cout, error.what(), std::nullopt);
    std::cerr << tagfile::PlainText(program) << ": " << tagfile::PlainText(error.what()) << '\n';
    return tagfile::kExitFailure;
  }
}
