// generate: fills a tag file with a deterministic data set of the generator
// library (bench/generator), creating the file through the server object's
// Create when it is missing.
#include <filesystem>

#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/table_census.h"
#include "tools/tagfile/tool_error.h"

#ifdef TAGFILE_HAVE_DATASET
#include <stdexcept>

#include "bench/generator/data_set.h"
#include "tfplatform/dao/dao_error.h"
#endif

namespace tagfile {

#ifdef TAGFILE_HAVE_DATASET
namespace {

dataset::DataSetSpec SpecOf(const Arguments& args) {
  const std::optional<std::string> size = args.Value("--size");
  if (!size) ThrowUsage("generate needs --size S, M or L");
  dataset::DataSetSpec spec;
  try {
    spec = dataset::SpecForSize(*size);
  } catch (const std::invalid_argument&) {
    ThrowUsage("--size must be S, M or L, not '" + *size + "'");
  }
  if (auto value = args.Number("--seed")) spec.seed = static_cast<unsigned long long>(*value);
  if (auto value = args.Number("--resources")) spec.resources = static_cast<int>(*value);
  if (auto value = args.Number("--symbolic")) spec.symbolicResources = static_cast<int>(*value);
  if (auto value = args.Number("--symbols")) spec.symbolsPerResource = static_cast<long>(*value);
  if (auto value = args.Number("--blocks")) spec.blocksPerResource = static_cast<long>(*value);
  if (auto value = args.Number("--members")) spec.membersPerBlock = static_cast<long>(*value);
  // Fewer resources than the size's symbolic ones: all of them symbolic.
  if (!args.Value("--symbolic") && spec.symbolicResources > spec.resources) spec.symbolicResources = spec.resources;
  if (spec.symbolicResources > spec.resources) ThrowUsage("--symbolic must not exceed the number of resources");
  return spec;
}

// The data set goes into a tag file without resources only: its names would
// clash with those of a file that holds them, after some batches went in.
// Looked at before anything is written.
void RefuseFileWithResources(const std::string& path) {
  ResourceTraces traces;
  try {
    traces = FindResourceTraces(path);
  } catch (const tf::dao::DaoError& failure) {
    ThrowStatus(failure.Status(), "cannot generate into " + path + " (" + failure.what() + ")");
  }
  if (traces.Empty()) return;
  std::string held;
  if (traces.resourceRows > 0) {
    held = "resources (" + std::to_string(traces.resourceRows) + " in its Resource table)";
  } else {
    held = "resources' tables without their Resource rows (" + traces.otherTables.front() +
           (traces.otherTables.size() > 1 ? " and " + std::to_string(traces.otherTables.size() - 1) + " more)" : ")");
  }
  throw ToolError("cannot generate into " + path + ": the file already holds " + held +
                  ", maybe from an interrupted run; recreate it with 'tagfile create " + path + "' and generate again");
}

}  // namespace

int RunGenerate(const Invocation& call) {
  const std::string& path = FileArgument(call);
  const dataset::DataSetSpec spec = SpecOf(call.args);
  std::error_code error;
  const bool created = !std::filesystem::exists(path, error);
  if (created) {
    ModuleSession session(call.modulePath);
    session.Create(path);
    session.Close();
  }
  RefuseFileWithResources(path);
  dataset::DataSetCounts counts;
  try {
    ProgressDisplay progress("generating");
    counts = dataset::GenerateTagFile(path, spec, [&progress](double fraction) { progress.Set(fraction); });
  } catch (const tf::dao::DaoError& failure) {
    ThrowStatus(failure.Status(), "cannot generate into " + path + " (" + failure.what() + ")");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    throw ToolError("cannot generate into " + path + ": " + failure.what());
  }

  if (call.json) {
    JsonWriter json;
    json.BeginObject().Key("file").String(path).Key("created").Bool(created).Key("counts").BeginObject();
    json.Key("resources").Number(std::int64_t{counts.resources}).Key("symbols").Number(std::int64_t{counts.symbols});
    json.Key("blocks").Number(std::int64_t{counts.blocks}).Key("members").Number(std::int64_t{counts.members});
    json.Key("lookupEntries").Number(std::int64_t{counts.lookupEntries});
    call.out << json.EndObject().EndObject().Text();
  } else {
    call.out << (created ? "created " : "filled ") << PlainText(path) << ": " << counts.resources << " resources, "
             << counts.symbols << " symbols, " << counts.blocks << " blocks, " << counts.members << " members ("
             << counts.lookupEntries << " lookup entries once 'tagfile lookup-table' has run)\n";
  }
  return 0;
}

#else

int RunGenerate(const Invocation&) { throw ToolError("generate: this build has no data set generator"); }

#endif

}  // namespace tagfile
